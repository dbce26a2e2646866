#pragma once
// The test entry's player on the game server: a guest login of the test account, whose answer
// fills the profile, the level progress, the bag and the colour levels, so levels played from
// the test entry are reported and kept like any player's.

#include <functional>
#include <string>

namespace game {

class TestBootLogin {
public:
    static constexpr const char* S_AccountId = "88888888";

    // done(true) once the player is logged in, done(false) when there is no server to ask or it
    // refused (the error line says why); the local snapshots stay in place then.
    static void Login(std::function<void(bool ok)> done);

private:
    // Seconds the server time may take.
    static constexpr int S_TimeSyncTimeout = 5;
    static void SendLogin(std::function<void(bool ok)> done);
};

}  // namespace game
