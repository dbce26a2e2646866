/*
 * Takes a description file all the way to WAV files: it reads and parses the text, renders each
 * sound to bytes in memory, then writes them or compares them with the file in place. The
 * comparison is byte for byte, so it relies on rendering being repeatable. Writing stops at the
 * first failure, with the earlier files already in place and listed, while checking carries on to
 * collect every difference.
 */
#include "tools/sfxgen/sfx_gen.h"

#include <filesystem>

#include "engine/core/file_io.h"
#include "tools/sfxgen/synth.h"
#include "tools/sfxgen/wav_writer.h"

namespace sfx {

std::string SoundFile(const SoundDesc& sound) { return EncodeWav16(Render(sound), sound.Rate); }

GenResult Generate(const std::string& descFile, const std::string& contentDir, bool check) {
    GenResult result;
    std::optional<std::string> text = engine::ReadFileBytes(descFile);
    if (!text) {
        result.Error = "cannot read " + descFile;
        return result;
    }
    std::vector<SoundDesc> sounds;
    if (!ParseSounds(*text, sounds, &result.Error)) {
        result.Error = descFile + ": " + result.Error;
        return result;
    }
    bool same = true;
    for (const SoundDesc& s : sounds) {
        const std::string file = contentDir + "/" + s.Path + ".wav";
        const std::string bytes = SoundFile(s);
        if (check) {
            // An unreadable file gives an empty optional, which equals no string, so it counts as
            // different.
            if (engine::ReadFileBytes(file) != bytes) {
                same = false;
                result.Written.push_back(file);
            }
            continue;
        }
        const std::string dir = std::filesystem::path(file).parent_path().string();
        if (!engine::EnsureDir(dir) || !engine::WriteFileAtomic(file, bytes)) {
            result.Error = "cannot write " + file;
            return result;
        }
        result.Written.push_back(file);
    }
    result.Ok = same;
    if (!same) result.Error = "sounds differ from their description";
    return result;
}

}  // namespace sfx
