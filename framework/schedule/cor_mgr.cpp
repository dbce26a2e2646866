#include "framework/schedule/cor_mgr.h"

#include <algorithm>
#include <utility>

#include "engine/core/clock.h"
#include "framework/base/lum_log.h"

namespace fw {

bool CorMgr::Initialize() {
    _sessions.reserve(20);
    return true;
}

void CorMgr::Uninitialize() {
    _currentId = 1;
    for (auto& session : _sessions) {
        // A stopped session waits for its next resumption to leave the list; teardown is not
        // one, and its owner did stop it.
        if (!session || !session->IsRunning) continue;
        session->IsRunning = false;
        LumLog::LogE("Coroutine start but not stop! " + session->ToString());
    }
    // Going down ends every routine without its finish callback.
    _sessions.clear();
    _needCompact = false;
}

std::uint32_t CorMgr::StartSession(CorRoutine routine, FinishHandler onFinished) {
    std::uint32_t id = 0;
    StartGlobalSession(std::move(routine), std::nullopt, std::move(onFinished), id);
    return id;
}

std::uint32_t CorMgr::StartSessionWithTag(const std::string& tag, CorRoutine routine) {
    std::uint32_t id = 0;
    StartGlobalSession(std::move(routine), tag, {}, id);
    return id;
}

std::uint32_t CorMgr::StartSession(CorRoutine routine, const std::string& tag, FinishHandler onFinished) {
    std::uint32_t id = 0;
    StartGlobalSession(std::move(routine), tag, std::move(onFinished), id);
    return id;
}

CorSession* CorMgr::StartGlobalSession(CorRoutine routine, std::optional<std::string> tag,
                                       FinishHandler onFinished, std::uint32_t& id) {
    if (!routine) {
        id = 0;
        return nullptr;
    }
    auto owned = std::make_unique<CorSession>();
    CorSession* session = owned.get();
    session->Id = _currentId++;
    session->Tag = std::move(tag);
    session->CorFunc = std::move(routine);
    session->IsRunning = true;
    session->StartFrame = engine::Time::FrameCount();
    session->OutFinishedHander = std::move(onFinished);
    session->InnerFinishedHandler = [this](CorSession* s) { OnSessionFinished(s); };
    // Listed before its first step, so the routine can already be found by id or tag while that
    // step runs. The raw pointer stays good when the list grows, as only the owning pointers move.
    _sessions.push_back(std::move(owned));
    id = session->Id;

    // The first step runs now, as a started routine does, up to its first wait.
    if (session->DriveWrapper(0.0f)) {
        // This frees the session, so there is no pointer to return. The callback runs in here,
        // before the caller of StartSession has received the id.
        OnSessionFinished(session);
        return nullptr;
    }
    return session;
}

void CorMgr::StopSession(std::uint32_t id) {
    if (id == 0) return;
    for (auto& session : _sessions) {
        if (session && session->Id == id) {
            // With 3 seconds left of a wait, the session stays alive for those 3 seconds and then
            // ends without running the routine further.
            session->IsRunning = false;
            return;
        }
    }
}

void CorMgr::StopAllSession() {
    for (auto& session : _sessions) {
        if (session) session->IsRunning = false;
    }
}

void CorMgr::StopAllSessionWithTag(const std::string& tag) {
    for (auto& session : _sessions) {
        // An absent tag compares unequal to any string, the empty one included.
        if (session && session->Tag == tag) session->IsRunning = false;
    }
}

void CorMgr::LateUpdate() { Resume(engine::Time::DeltaTime(), engine::Time::FrameCount()); }

void CorMgr::Resume(float dt, std::int64_t frame) {
    // Sessions started during this walk already ran their first step.
    const std::size_t n = _sessions.size();
    // A nested call leaves the flag and the null slots to the outermost pass, whose index would
    // point at the wrong session if slots were erased under it.
    const bool outer = !_updating;
    _updating = true;
    for (std::size_t i = 0; i < n && i < _sessions.size(); ++i) {
        CorSession* session = _sessions[i].get();
        // A session started in frame 120 is skipped in that frame's LateUpdate, so its
        // WaitForFrames{1} ends in frame 121. Step passes -1, which skips none for its start
        // frame.
        if (session == nullptr || (frame >= 0 && session->StartFrame == frame)) continue;
        if (session->DriveWrapper(dt)) OnSessionFinished(session);
    }
    if (outer) {
        _updating = false;
        if (_needCompact) {
            _sessions.erase(std::remove(_sessions.begin(), _sessions.end(), nullptr), _sessions.end());
            _needCompact = false;
        }
    }
}

void CorMgr::OnSessionFinished(CorSession* session) {
    if (session == nullptr) return;
    // Taken first: the caller's callback may start a routine of the same name right away.
    CorSession::OutHandler out = std::move(session->OutFinishedHander);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    session->OutFinishedHander = nullptr;
    // The session is still listed during this call, so IsSessionAlive is true for its id.
    if (out) out(session->Id);
    session->InnerFinishedHandler = nullptr;
    // Searched only after the callback, which may add sessions and so invalidate an earlier
    // iterator.
    auto it = std::find_if(_sessions.begin(), _sessions.end(),
                           [session](const auto& s) { return s.get() == session; });
    if (it == _sessions.end()) return;
    if (_updating) {
        it->reset();
        _needCompact = true;
    } else {
        _sessions.erase(it);
    }
}

bool CorMgr::IsSessionAlive(std::uint32_t id) const {
    return std::any_of(_sessions.begin(), _sessions.end(), [id](const auto& s) { return s && s->Id == id; });
}

int CorMgr::SessionCount() const {
    return static_cast<int>(
        std::count_if(_sessions.begin(), _sessions.end(), [](const auto& s) { return s != nullptr; }));
}

}  // namespace fw
