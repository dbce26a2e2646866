/*
 * Reads the app version and build number from a packaged text, chosen by platform. Both getters go
 * through Load, which parses the text on the first call and keeps the result in static strings
 * until Reset.
 */
#include "game/version_info.h"

#include "engine/core/device.h"
#include "engine/resources/resources.h"

namespace game {

namespace {

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const std::size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return std::string();
    const std::size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

}  // namespace

// For "1.2.0\r\n345\r\n" the first cut is at 6, leaving "1.2.0\r", trimmed to "1.2.0"; the rest
// gives "345". Without a line break the whole text is the version and the build number stays
// empty. The outputs are cleared first, so neither may be the same string as text.
void VersionInfo::Parse(const std::string& text, std::string& appVersion, std::string& buildNumber) {
    appVersion.clear();
    buildNumber.clear();
    // Lines end in "\r\n"; a text saved with bare "\n" reads the same (the "\r" is trimmed).
    const std::size_t cut = text.find('\n');
    appVersion = Trim(text.substr(0, cut));
    if (cut != std::string::npos) {
        const std::string rest = text.substr(cut + 1);
        buildNumber = Trim(rest.substr(0, rest.find('\n')));
    }
}

void VersionInfo::Load() {
    if (_loaded) return;
    // Set before the text is looked up, so a missing one is not searched for again on each call;
    // only Reset allows another try.
    _loaded = true;
    _appVersion.clear();
    _buildNumber.clear();
    const bool iphone = engine::Device::Platform() == "IPhonePlayer";
    auto text = engine::Resources::Load(iphone ? "Version_Ios" : "Version_Android");
    if (text) Parse(text->Bytes, _appVersion, _buildNumber);
}

const std::string& VersionInfo::GetAppVersion() {
    Load();
    return _appVersion;
}

const std::string& VersionInfo::GetBuildNumber() {
    Load();
    return _buildNumber;
}

void VersionInfo::Reset() {
    _loaded = false;
    _appVersion.clear();
    _buildNumber.clear();
}

}  // namespace game
