#pragma once
// Writes (or checks) every sound of a description file under a content folder, each as
// <content>/<path>.wav.

#include <string>
#include <vector>

#include "tools/sfxgen/sfx_desc.h"

namespace sfx {

struct GenResult {
    bool Ok = false;
    std::vector<std::string> Written;  // paths written (or, when checking, found different)
    std::string Error;
};

// The WAV file image of one sound.
std::string SoundFile(const SoundDesc& sound);
// check: compare with the files in place and write nothing; a missing or different file is
// listed and makes the result fail.
GenResult Generate(const std::string& descFile, const std::string& contentDir, bool check);

}  // namespace sfx
