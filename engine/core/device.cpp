/*
 * Answers questions about the machine and the app: a stored device id, network state, language,
 * screen size and safe area, plus opening web pages and asking to quit. Settings and overrides sit
 * in one mutex-guarded DeviceState, while the quit flag is a separate atomic. The id is read from
 * the config folder on first use, or created and stored there, and then served from memory. The
 * language comes from environment variables, and the network state from the list of interfaces
 * unless an override is set. OpenURL checks the address first, then passes it to the installed
 * opener or to a detached browser process.
 */
#include "engine/core/device.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>

#include "engine/core/console.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"

#ifndef MT_APP_VERSION
// Used when the build does not define a version.
#define MT_APP_VERSION "0.1.0"
#endif

namespace engine {

namespace {

// A null Opener means LaunchBrowser, an empty Reachability means asking the system, and a Safe
// without a positive size means the whole screen.
struct DeviceState {
    std::mutex Mutex;
    std::string IdPath;  // where Id was read from
    std::string Id;
    std::optional<NetReachability> Reachability;
    int Width = 720;
    int Height = 1280;
    Rect Safe;
    bool (*Opener)(const std::string&) = nullptr;
};
DeviceState& State() {
    static DeviceState s;
    return s;
}
// Atomic, so that any thread can ask to quit without taking the state mutex.
std::atomic<bool> g_quit{false};

bool IsValidId(const std::string& id) {
    // Matches the length NewId produces. Upper-case digits are accepted too and lowered by the
    // caller.
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string NewId() {
    std::random_device rd;
    static const char* kHex = "0123456789abcdef";
    std::string id;
    // Eight draws of four digits each make the 32 characters that IsValidId asks for.
    for (int i = 0; i < 8; ++i) {
        uint32_t v = rd();
        for (int j = 0; j < 4; ++j) {
            // Takes the low four bits of each byte, lowest byte first: 0x1234abcd gives "db42".
            id += kHex[(v >> (j * 8)) & 0xF];
        }
    }
    return id;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Three processes take part: this one waits for a middle child, which waits for word from an inner
// child that becomes the opener. The middle child's exit code carries the answer back, with 0 for
// started.
bool LaunchBrowser(const std::string& url) {
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Detach from the game: a second fork so the browser is not our child to reap. A pipe
        // closed on exec tells whether the opener started at all (a machine without one would
        // otherwise pass for a page opened).
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0) ::_exit(1);
        pid_t inner = ::fork();
        if (inner == 0) {
            ::close(started[0]);
            ::execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
            // Reached only when the exec failed, since a successful one does not return.
            const char failed = 1;
            [[maybe_unused]] ssize_t n = ::write(started[1], &failed, 1);
            ::_exit(127);
        }
        ::close(started[1]);
        if (inner < 0) ::_exit(1);
        char failed = 0;
        ssize_t n = 0;
        // End of file (0) means the exec closed the write end, so the opener started, while one
        // byte means it failed. The middle child had to close its own write end first, or this
        // read would never see the end.
        while ((n = ::read(started[0], &failed, 1)) < 0 && errno == EINTR) {
        }
        ::_exit(n == 0 ? 0 : 1);
    }
    int status = 0;
    // Waiting again after a signal keeps the middle child from being left unreaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string Device::UniqueIdentifier() {
    DeviceState& s = State();
    // Held for the whole call, so two threads cannot each create an id.
    std::lock_guard<std::mutex> lock(s.Mutex);
    std::string path = Paths::Join(Paths::ConfigDir(), "device_id");
    // The cached id is tied to its path, so a changed config folder leads to a fresh read.
    if (s.IdPath == path && !s.Id.empty()) return s.Id;
    s.IdPath = path;
    auto bytes = ReadFileBytes(path);
    if (bytes) {
        std::string id = *bytes;
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        if (IsValidId(id)) {
            s.Id = Lower(id);
            return s.Id;
        }
        // Only a file that exists but holds no valid id is reported. A missing one is the normal
        // first run and goes quietly on to a new id.
        Console::Warning("Device: damaged device id file " + path + ", generating a new id");
    }
    s.Id = NewId();
    // If storing fails, the id still holds for this process through the cache, but the next run
    // will not find it.
    if (!WriteFileAtomic(path, s.Id + "\n")) Console::Error("Device: cannot store the device id in " + path);
    return s.Id;
}

NetReachability Device::InternetReachability() {
    {
        std::lock_guard<std::mutex> lock(State().Mutex);
        // An override wins over the real interfaces.
        if (State().Reachability) return *State().Reachability;
    }
    // Any interface that is up, not loopback and has an address counts as a local network.
    struct ifaddrs* list = nullptr;
    // No host is contacted: the answer says only that an interface is configured, not that the
    // internet responds.
    if (::getifaddrs(&list) != 0) return NetReachability::NotReachable;
    NetReachability result = NetReachability::NotReachable;
    for (struct ifaddrs* i = list; i; i = i->ifa_next) {
        // getifaddrs may list an interface without an address, so the pointer is tested before its
        // family is read.
        if (!i->ifa_addr) continue;
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
        int family = i->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            result = NetReachability::ReachableViaLocalArea;
            break;
        }
    }
    ::freeifaddrs(list);
    return result;
}

void Device::SetReachabilityOverride(std::optional<NetReachability> value) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().Reachability = value;
}

// Reduces a locale to a language name: "pt_BR.UTF-8" is lowered and cut to "pt_br", split into
// "pt" and "br", and found as "Portuguese". The region matters only for Chinese.
std::string Device::LanguageFromLocale(std::string_view locale) {
    std::string l = Lower(locale);
    // Cut the encoding and modifier: "zh_CN.UTF-8@x" -> "zh_cn".
    if (auto p = l.find_first_of(".@"); p != std::string::npos) l.resize(p);
    for (char& c : l) {
        // Makes "zh-TW" and "zh_TW" split the same way.
        if (c == '-') c = '_';
    }
    if (l.empty() || l == "c" || l == "posix") return "English";
    std::string lang = l.substr(0, l.find('_'));
    std::string region = l.find('_') == std::string::npos ? "" : l.substr(l.find('_') + 1);
    if (lang == "zh") {
        if (region == "tw" || region == "hk" || region == "mo" || region == "hant")
            return "ChineseTraditional";
        // Chinese without one of the regions above, including a bare "zh", counts as simplified.
        return "ChineseSimplified";
    }
    static const std::pair<const char*, const char*> kNames[] = {
        {"en", "English"},   {"ar", "Arabic"},     {"ca", "Catalan"},    {"es", "Spanish"},
        {"nl", "Dutch"},     {"fr", "French"},     {"de", "German"},     {"it", "Italian"},
        {"ja", "Japanese"},  {"ko", "Korean"},     {"pt", "Portuguese"}, {"ru", "Russian"},
        {"th", "Thai"},      {"vi", "Vietnamese"}, {"id", "Indonesian"}, {"tr", "Turkish"},
        {"pl", "Polish"},    {"sv", "Swedish"},    {"da", "Danish"},     {"fi", "Finnish"},
        {"nb", "Norwegian"}, {"no", "Norwegian"},  {"cs", "Czech"},      {"el", "Greek"},
        {"he", "Hebrew"},    {"hu", "Hungarian"},  {"uk", "Ukrainian"},  {"ro", "Romanian"},
    };
    for (const auto& [code, name] : kNames) {
        if (lang == code) return name;
    }
    return "Unknown";
}

std::string Device::SystemLanguage() {
    if (const char* forced = std::getenv("MT_LANGUAGE"); forced && *forced) {
        std::string f = forced;
        // Either a language name as we report it, or a locale.
        if (!f.empty() && std::isupper(static_cast<unsigned char>(f[0]))) return f;
        return LanguageFromLocale(f);
    }
    // The first variable with a usable value wins, so the order is the priority.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s = v;
        // LANGUAGE may hold a list of preferences, of which only the first counts: "de:en" gives
        // "de". If that first entry is empty, the next variable is tried.
        if (std::string_view(var) == "LANGUAGE") s = s.substr(0, s.find(':'));
        if (!s.empty()) return LanguageFromLocale(s);
    }
    return "English";
}

int Device::ScreenWidth() {
    std::lock_guard<std::mutex> lock(State().Mutex);
    return State().Width;
}

int Device::ScreenHeight() {
    std::lock_guard<std::mutex> lock(State().Mutex);
    return State().Height;
}

Rect Device::SafeArea() {
    std::lock_guard<std::mutex> lock(State().Mutex);
    const DeviceState& s = State();
    // Without a usable safe area the whole screen is returned, following later size changes.
    if (s.Safe.width <= 0.0f || s.Safe.height <= 0.0f) {
        return Rect(0.0f, 0.0f, static_cast<float>(s.Width), static_cast<float>(s.Height));
    }
    return s.Safe;
}

void Device::SetScreenSize(int width, int height) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    // Sizes below 1 become 1, so readers of the screen size do not get zero or a negative number.
    State().Width = width > 0 ? width : 1;
    State().Height = height > 0 ? height : 1;
}

void Device::SetSafeArea(const Rect& area) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().Safe = area;
}

std::string Device::PackageId() { return "com.monstertiles.game"; }
std::string Device::AppVersion() { return MT_APP_VERSION; }
std::string Device::Platform() { return "Linux"; }

bool Device::OpenURL(const std::string& url) {
    std::string lower = Lower(url.substr(0, 8));
    bool schemeOk = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    bool clean = true;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        // One control character or space anywhere is enough to refuse the address.
        if (u < 0x20 || u == 0x7F || c == ' ') clean = false;
    }
    std::string::size_type hostStart = url.find("://");
    bool hasHost = hostStart != std::string::npos && hostStart + 3 < url.size() && url[hostStart + 3] != '/';
    if (!schemeOk || !clean || !hasHost) {
        Console::Error("Device.OpenURL: refused address " + url);
        return false;
    }
    bool (*opener)(const std::string&);
    {
        std::lock_guard<std::mutex> lock(State().Mutex);
        // Only the pointer is read under the lock. The opener runs without it, so it may call
        // Device itself and a slow start does not hold up other threads.
        opener = State().Opener;
    }
    bool ok = opener ? opener(url) : LaunchBrowser(url);
    if (!ok) Console::Error("Device.OpenURL: could not open " + url);
    return ok;
}

void Device::SetUrlOpener(bool (*opener)(const std::string& url)) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().Opener = opener;
}

// Only raises the flag. Nothing stops until the code that polls QuitRequested acts on it.
void Device::Quit() { g_quit = true; }
bool Device::QuitRequested() { return g_quit; }
void Device::ClearQuitRequest() { g_quit = false; }

}  // namespace engine
