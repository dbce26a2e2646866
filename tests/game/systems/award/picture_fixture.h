#pragma once
// The meta systems drawn by the headless client for the documentation's pictures, which are
// written only when MT_SCREENSHOT_DIR names a folder.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/offscreen_backend.h"
#include "engine/render/texture.h"
#include "tests/game/systems/award/meta_sys_fixture.h"

namespace game::testing {

class PictureSysTest : public MetaSysTest {
protected:
    std::unique_ptr<engine::AppBackend> MakeBackend() override {
        auto backend = std::make_unique<engine::OffscreenBackend>();
        _drawing = backend.get();
        return backend;
    }
    // The folder the pictures go to; empty when none are asked for.
    static std::string PictureDir() {
        const char* dir = std::getenv("MT_SCREENSHOT_DIR");
        return dir != nullptr ? dir : "";
    }
    // The frame drawn last, as <PictureDir>/<name>.
    void SaveFrame(const std::string& name) {
        std::filesystem::create_directories(PictureDir());
        EXPECT_TRUE(engine::SavePng(_drawing->Frame().Color(), PictureDir() + "/" + name));
    }

    engine::OffscreenBackend* _drawing = nullptr;
};

}  // namespace game::testing
