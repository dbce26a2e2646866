// The server's command line: arguments split at newlines, read as the server reads argv.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "server/server_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    server::ServerSettings settings;
    std::string error;
    settings.Load(args, error);
    return 0;
}
