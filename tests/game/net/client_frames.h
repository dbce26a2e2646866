#pragma once
// Frames of a whole client that talks to a server: an answer of the game's server or a
// download may be on its way, and the frames that wait on one are bounded by real time (see
// answer_wait.h), not by the frame budget.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/app/app.h"
#include "game/net/net_mgr.h"
#include "http/http_mgr.h"
#include "tests/engine/net/answer_wait.h"

namespace nettest {

// A request to the game's server or a download is under way.
inline bool ClientAnswerAwaited() {
    return (game::NetMgr::IsValidate() && game::NetMgr::GetInstance()->SessionCount() > 0) ||
           (http::HttpMgr::IsValidate() && http::HttpMgr::GetInstance()->SessionCount() > 0);
}

// One frame of app; false when its loop has ended. While an answer is on its way a little
// real time passes first: the virtual clock would otherwise run minutes of game time ahead of
// one round trip.
inline bool ClientFrame(engine::App& app) {
    if (ClientAnswerAwaited()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return app.Frame();
}

// Frames of app until done() holds, at most maxFrames besides those that wait on an answer.
inline bool ClientRunUntil(engine::App& app, const std::function<bool()>& done, int maxFrames) {
    return StepUntil(
        done, [&app] { return ClientFrame(app); }, [] { return ClientAnswerAwaited(); }, maxFrames);
}

}  // namespace nettest
