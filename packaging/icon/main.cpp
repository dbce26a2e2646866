// icongen: draws the launcher icon from the game's art into an icon theme's folders.
//   icongen --out DIR [--art DIR] [--sprite KEY] [--sizes 32,48,...]
// writes DIR/<n>x<n>/apps/monstertiles.png for every size.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/build_info.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "engine/render/sprite_library.h"
#include "packaging/icon/icon_maker.h"

namespace {

constexpr const char* kIconName = "monstertiles";
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: icongen --out DIR [options]\n"
    "  --out DIR       the icon theme folder (DIR/<n>x<n>/apps/monstertiles.png)\n"
    "  --art DIR       the art folder (default: the content's Art)\n"
    "  --sprite KEY    the sprite the icon shows (default Monster/Monsters/Monster01)\n"
    "  --sizes LIST    comma-separated sizes in pixels (default 32,48,64,128,256)\n"
    "  --version       print the version and exit\n";

std::vector<int> ParseSizes(const std::string& text) {
    std::vector<int> sizes;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        const int n = std::atoi(part.c_str());
        if (n <= 0 || n > 4096) return {};
        sizes.push_back(n);
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    if (engine::BuildInfo::PrintIfAsked(argc, argv, "icongen")) return 0;
    std::string out, art, sprite = packaging::IconMaker::kDefaultSprite;
    std::vector<int> sizes = packaging::IconMaker::DefaultSizes();
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "icongen: %s needs a value\n%s", flag.c_str(), kUsage);
            return kExitUsage;
        }
        const std::string value = argv[++i];
        if (flag == "--out") {
            out = value;
        } else if (flag == "--art") {
            art = value;
        } else if (flag == "--sprite") {
            sprite = value;
        } else if (flag == "--sizes") {
            sizes = ParseSizes(value);
            if (sizes.empty()) {
                std::fprintf(stderr, "icongen: --sizes takes sizes from 1 to 4096 px: %s\n", value.c_str());
                return kExitUsage;
            }
        } else {
            std::fprintf(stderr, "icongen: unknown option %s\n%s", flag.c_str(), kUsage);
            return kExitUsage;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "icongen: --out is missing\n%s", kUsage);
        return kExitUsage;
    }
    if (!art.empty()) engine::SpriteLibrary::Instance().SetArtDir(art);
    for (int size : sizes) {
        std::string error;
        const engine::Texture icon = packaging::IconMaker::Make(sprite, size, error);
        const std::string n = std::to_string(size);
        const std::string dir = engine::Paths::Join(out, n + "x" + n + "/apps");
        if (icon.Empty() || !engine::EnsureDir(dir) ||
            !engine::SavePng(icon, engine::Paths::Join(dir, std::string(kIconName) + ".png"))) {
            std::fprintf(stderr, "icongen: the %s px icon could not be made%s%s\n", n.c_str(),
                         error.empty() ? "" : ": ", error.c_str());
            return 1;
        }
    }
    return 0;
}
