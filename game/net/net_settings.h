#pragma once
// Where the game talks to and with which key: settings of the build, never of the code.
// Defaults point at the game server a local play session starts on loopback; a settings
// file ("network.json" in the config directory, or the file named by --net-settings) and
// then the command line replace any of them:
//
//   --server-url URL    game server base URL (API paths are appended directly)
//   --time-url URL      time server (GET, answers {"CurrentTime": <unix seconds>})
//   --avatar-url URL    base address of the stock avatars
//   --privacy-url URL, --terms-url URL, --rating-url URL   pages opened in the browser
//   --ca-file FILE      extra certificate authorities (a self-signed server)
//   --signing-key KEY   request signing key (also MT_SIGNING_KEY; prefer the file or the
//                       variable, a flag shows in the process list)
//
// The signing key is never written to a log line.

#include <string>

#include "engine/core/json_record.h"

namespace game {

struct NetSettings {
    static constexpr const char* kDefaultServerUrl = "http://127.0.0.1:18650";
    static constexpr const char* kFileName = "network.json";

    std::string game_server_url;
    std::string signing_key;
    std::string time_server_url;
    std::string avatar_base_url;
    std::string privacy_url;
    std::string terms_url;
    std::string rating_url;
    std::string ca_file;
    MT_RECORD(NetSettings, game_server_url, signing_key, time_server_url, avatar_base_url, privacy_url,
              terms_url, rating_url, ca_file);

    static NetSettings Defaults();
    // Defaults, then the settings file, then MT_SIGNING_KEY, then the command line. An empty
    // value changes nothing; an address that is not http or https keeps the previous value
    // with an error line.
    static NetSettings Load();

    // The settings in force (Load() on first use).
    static const NetSettings& Current();
    static void SetCurrent(const NetSettings& settings);
    // Forgets the settings in force, so the next Current() loads them again (tests).
    static void Reset();
};

}  // namespace game
