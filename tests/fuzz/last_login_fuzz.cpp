// The remembered account ("last_login.bytes"), read from arbitrary bytes as the login reads it,
// then written and read back as the next login does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/console.h"
#include "game/states/login/last_login_info.h"

namespace {
std::string g_path;
}  // namespace

// A damaged file is reported on the console; that text is not what is tested, and writing it
// would take most of the time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Console::SetMuted(true);
    g_path =
        (std::filesystem::temp_directory_path() / ("last_login_fuzz_" + std::to_string(getpid()) + ".bytes"))
            .string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto info = game::LastLoginInfo::Read(g_path, "fuzz-device");
    if (!info) return 0;
    // An account read once is remembered as it was read.
    if (info->AccountId.empty() || !info->Write(g_path)) std::abort();
    const auto again = game::LastLoginInfo::Read(g_path, "other-device");
    if (!again || again->AccountId != info->AccountId || again->PlayerId != info->PlayerId ||
        again->PlayerName != info->PlayerName || again->AccountType != info->AccountType ||
        again->AvatarUrl != info->AvatarUrl)
        std::abort();
    return 0;
}
