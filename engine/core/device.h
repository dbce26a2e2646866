#pragma once
// Device and application information, and the few actions the game asks of the device.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

enum class NetReachability { NotReachable, ReachableViaCarrier, ReachableViaLocalArea };

class Device {
public:
    // A random id generated once and kept in ConfigDir()/device_id; a damaged file is
    // replaced by a new id with a warning.
    static std::string UniqueIdentifier();

    static NetReachability InternetReachability();
    // Tests force a value; none returns to detection.
    static void SetReachabilityOverride(std::optional<NetReachability> value);

    // From LANGUAGE / LC_ALL / LC_MESSAGES / LANG: "ChineseSimplified", "ChineseTraditional",
    // "English", "Japanese", ...; "English" for C/POSIX or no locale, "Unknown" for a language
    // we have no name for. MT_LANGUAGE (a name like "English" or a locale) overrides it.
    static std::string SystemLanguage();
    // The mapping used by SystemLanguage(), e.g. "zh_CN.UTF-8" -> "ChineseSimplified".
    static std::string LanguageFromLocale(std::string_view locale);

    // Set by the backend.
    static int ScreenWidth();
    static int ScreenHeight();
    static Rect SafeArea();
    static void SetScreenSize(int width, int height);
    static void SetSafeArea(const Rect& area);  // an empty area means the whole screen

    static std::string PackageId();
    static std::string AppVersion();
    // "Linux" on this host.
    static std::string Platform();

    // Opens an http/https address in the desktop's browser (xdg-open, no shell involved).
    // False and an error line for anything else.
    static bool OpenURL(const std::string& url);
    // Tests replace the launcher; it receives the validated URL.
    static void SetUrlOpener(bool (*opener)(const std::string& url));

    // Asks the frame loop to stop after the current frame.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();
};

}  // namespace engine
