// The remembered account ("last_login.bytes"), read from arbitrary bytes as the login reads it,
// then written and read back as the next login does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/states/login/last_login_info.h"

namespace {
// One scratch file per process, so parallel runs never share it; removed at exit.
struct Scratch {
    std::string Path;
    ~Scratch() { std::remove(Path.c_str()); }
};
const std::string& ScratchPath() {
    static const Scratch scratch{
        (std::filesystem::temp_directory_path() / ("last_login_fuzz_" + std::to_string(getpid()) + ".bytes"))
            .string()};
    return scratch.Path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto info = game::LastLoginInfo::Read(ScratchPath(), "fuzz-device");
    if (!info) return 0;
    // An account read once is remembered as it was read.
    if (info->AccountId.empty() || !info->Write(ScratchPath())) std::abort();
    const auto again = game::LastLoginInfo::Read(ScratchPath(), "other-device");
    if (!again || again->AccountId != info->AccountId || again->PlayerId != info->PlayerId ||
        again->PlayerName != info->PlayerName || again->AccountType != info->AccountType ||
        again->AvatarUrl != info->AvatarUrl)
        std::abort();
    return 0;
}
