#pragma once
// Build constants of the game.

namespace game {

struct GConst {
    static constexpr bool IsDebug = false;
    static constexpr bool IsEditor = false;
    static constexpr bool IsAndroid = true;

    // The names the application states are registered under.
    struct StateKey {
        static constexpr const char* Launch = "StateLaunch";
        static constexpr const char* Login = "StateLogin";
        static constexpr const char* Lobby = "StateLobby";
        static constexpr const char* Star = "StateStar";
    };
};

}  // namespace game
