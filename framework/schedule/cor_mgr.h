#pragma once
// Runs resumable routines as numbered sessions. It lives on the engine's shared singleton
// host and resumes its routines once per frame after every component's Update, so a routine
// sees the frame's scheduler work already done. A session can be stopped by id or tag and
// reports its end through the caller's callback.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/base/singleton.h"
#include "framework/schedule/cor_routine.h"
#include "framework/schedule/cor_session.h"

namespace fw {

class CorMgr : public MonoSingleton<CorMgr> {
public:
    using FinishHandler = std::function<void(std::uint32_t)>;

    bool Initialize() override;
    void Uninitialize() override;

    // Each runs the routine's first step at once and returns the session id (0 for an
    // empty routine). A routine that ends in that first step has already finished.
    std::uint32_t StartSession(CorRoutine routine, FinishHandler onFinished = {});
    std::uint32_t StartSessionWithTag(const std::string& tag, CorRoutine routine);
    std::uint32_t StartSession(CorRoutine routine, const std::string& tag, FinishHandler onFinished);
    // The common start. The result is the live session, or nullptr when there is none
    // (empty routine, or one that ended in its first step).
    CorSession* StartGlobalSession(CorRoutine routine, std::optional<std::string> tag,
                                   FinishHandler onFinished, std::uint32_t& id);

    void StopSession(std::uint32_t id);
    void StopAllSession();
    // Stops the sessions started with this tag (the empty tag too); untagged ones go on.
    void StopAllSessionWithTag(const std::string& tag);

    // The frame's resumption of every session, with the host's delta time.
    void LateUpdate() override;
    // One resumption of every session; dt is the frame's delta in seconds.
    void Step(float dt) { Resume(dt, -1); }

    void OnSessionFinished(CorSession* session);

    bool IsSessionAlive(std::uint32_t id) const;
    int SessionCount() const;

private:
    // frame >= 0: sessions started during that engine frame sit this resumption out, so a
    // wait begun in a frame's Update is not shortened by that same frame.
    void Resume(float dt, std::int64_t frame);

    std::uint32_t _currentId = 1;
    // Finished sessions leave a null slot while Update walks the list.
    std::vector<std::unique_ptr<CorSession>> _sessions;
    bool _updating = false;
    bool _needCompact = false;
};

}  // namespace fw
