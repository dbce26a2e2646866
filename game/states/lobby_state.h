#pragma once
// The lobby: the player, the next level and the lobby's buttons. The window and the scene are
// made on the first entry and kept, hidden, while a level runs.

#include <any>
#include <memory>
#include <string>

#include "game/g_const.h"
#include "game/states/app_state.h"

namespace game {

class LobbyEnv;
class UILobbyWnd;

class LobbyState : public AppState {
public:
    LobbyState();
    ~LobbyState() override;

    void InitializeState() override;
    void UninitializeState() override;
    void OnStateEnter(const std::any& usrData) override;
    void OnStateLeave() override;

    void OnLobbyWndAction(const std::string& key, const std::any& param);

    LobbyEnv* Env() const { return _env.get(); }
    UILobbyWnd* LobbyWnd() const { return _lobbyWnd.get(); }

private:
    void Fight();

    std::shared_ptr<UILobbyWnd> _lobbyWnd;
    std::unique_ptr<LobbyEnv> _env;
};

}  // namespace game
