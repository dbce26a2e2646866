// sfxgen: synthesises the game's sounds from their description into the content folder.
//   sfxgen [--desc tools/sfxgen/sounds.json] [--out content] [--check]
// --check writes nothing and fails when a packaged sound differs from its description.

#include <cstdio>
#include <string>

#include "engine/core/command_line.h"
#include "tools/sfxgen/sfx_gen.h"

int main(int argc, char** argv) {
    engine::CommandLine::Set(argc, argv);
    const std::string desc = engine::CommandLine::Value("--desc").value_or("tools/sfxgen/sounds.json");
    const std::string out = engine::CommandLine::Value("--out").value_or("content");
    const bool check = engine::CommandLine::Has("--check");
    sfx::GenResult r = sfx::Generate(desc, out, check);
    for (const std::string& f : r.Written) std::printf("%s %s\n", check ? "differs:" : "wrote", f.c_str());
    if (!r.Ok) {
        std::fprintf(stderr, "sfxgen: %s\n", r.Error.c_str());
        return 1;
    }
    return 0;
}
