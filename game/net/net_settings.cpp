/*
 * Layers the network settings from several sources and holds the result for the whole process.
 * Load starts from complete defaults and passes every later value through Take, which overwrites a
 * field only when the new value is not empty and, for an address, starts with a web scheme. Later
 * sources win, so the order of the steps in Load is the order of precedence. Current loads on
 * first use and then returns the same held settings until SetCurrent replaces them or Reset drops
 * them.
 */
#include "game/net/net_settings.h"

#include <cstdlib>
#include <optional>

#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "protocol/api_path.h"
#include "protocol/net_sign.h"

namespace game {

namespace {

// An empty optional means nothing is loaded yet. Being local to the function, it is built on the
// first call, whichever code calls first.
std::optional<NetSettings>& Held() {
    static std::optional<NetSettings> held;
    return held;
}

bool IsWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Takes a value given for a setting; an address must be an http or https one. Only
// addresses are ever shown in a refusal, so a key never reaches a log line.
void Take(std::string& field, const std::string& value, const char* name, bool isAddress) {
    if (value.empty()) return;
    if (isAddress && !IsWebAddress(value)) {
        engine::Console::Error(std::string("network setting ") + name + " refused: \"" + value +
                               "\" is not an http or https address");
        return;
    }
    field = value;
}

void Merge(NetSettings& into, const NetSettings& from) {
    Take(into.game_server_url, from.game_server_url, "game_server_url", true);
    Take(into.time_server_url, from.time_server_url, "time_server_url", true);
    Take(into.avatar_base_url, from.avatar_base_url, "avatar_base_url", true);
    Take(into.privacy_url, from.privacy_url, "privacy_url", true);
    Take(into.terms_url, from.terms_url, "terms_url", true);
    Take(into.rating_url, from.rating_url, "rating_url", true);
    Take(into.ca_file, from.ca_file, "ca_file", false);
    Take(into.signing_key, from.signing_key, "signing_key", false);
}

}  // namespace

NetSettings NetSettings::Defaults() {
    NetSettings s;
    const std::string base = kDefaultServerUrl;
    s.game_server_url = base;
    s.signing_key = std::string(protocol::NetSign::S_DefaultSigningKey);
    // Joined from the default base, so --server-url alone moves only game_server_url; the time,
    // avatar and page addresses stay on the default until they are given too.
    s.time_server_url = base + std::string(protocol::ApiPath::Time);
    s.avatar_base_url = base + "/avatar/";
    s.privacy_url = base + "/privacy";
    s.terms_url = base + "/terms";
    s.rating_url = base + "/rating";
    return s;
}

NetSettings NetSettings::Load() {
    NetSettings s = Defaults();
    const std::optional<std::string> named = engine::CommandLine::Value("--net-settings");
    const std::string path = named ? *named : engine::Paths::Join(engine::Paths::ConfigDir(), kFileName);
    if (auto text = engine::ReadFileBytes(path)) {
        NetSettings file;
        if (engine::json::FromJson(*text, file)) {
            Merge(s, file);
        } else {
            engine::Console::Error("network settings file is not a JSON object: " + path);
        }
    } else if (named) {
        // A missing file at the default path is normal and passes silently; only a file asked for
        // by name is reported.
        engine::Console::Error("network settings file cannot be read: " + path);
    }
    if (const char* key = std::getenv("MT_SIGNING_KEY"); key != nullptr) {
        Take(s.signing_key, key, "MT_SIGNING_KEY", false);
    }
    NetSettings flags;
    auto flag = [](const char* name) { return engine::CommandLine::Value(name).value_or(""); };
    flags.game_server_url = flag("--server-url");
    flags.time_server_url = flag("--time-url");
    flags.avatar_base_url = flag("--avatar-url");
    flags.privacy_url = flag("--privacy-url");
    flags.terms_url = flag("--terms-url");
    flags.rating_url = flag("--rating-url");
    flags.ca_file = flag("--ca-file");
    flags.signing_key = flag("--signing-key");
    Merge(s, flags);
    return s;
}

const NetSettings& NetSettings::Current() {
    // The returned reference points into the held optional, so it must not be used after Reset.
    if (!Held()) Held() = Load();
    return *Held();
}

void NetSettings::SetCurrent(const NetSettings& settings) { Held() = settings; }

void NetSettings::Reset() { Held().reset(); }

}  // namespace game
