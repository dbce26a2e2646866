#pragma once
// The application's version from the packaged version text: the version on the first line,
// the build number on the second.

#include <string>

namespace game {

class VersionInfo {
public:
    // Loaded once; empty when the version text is not packaged.
    static const std::string& GetAppVersion();
    static const std::string& GetBuildNumber();
    // Forgets the cached value (tests).
    static void Reset();

    // Splits the text on "\r\n" and trims both lines.
    static void Parse(const std::string& text, std::string& appVersion, std::string& buildNumber);

private:
    static void Load();
    inline static bool _loaded = false;
    inline static std::string _appVersion;
    inline static std::string _buildNumber;
};

}  // namespace game
