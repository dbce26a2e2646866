#pragma once
// One running tween and the handle callers keep. Tween objects are recycled by the facility
// (tweens.h), so callers never hold a Tween*: a TweenHandle notices when its tween has ended
// and been reused, and then does nothing.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/tween/catmull_rom_path.h"
#include "engine/tween/ease.h"

namespace engine {

enum class LoopType { Restart = 0, Yoyo = 1 };

enum class TweenKind : uint8_t {
    Value,      // up to four floats through a getter and a setter
    Move,       // world position
    LocalMove,  // local position
    Scale,      // local scale
    Rotate,     // local euler angles
    Path,       // along a Catmull-Rom curve
    Sequence,
    Interval,  // nothing but time (and a callback at its end)
};

class Tweens;
class TweenHandle;

class Tween {
public:
    Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

private:
    friend class Tweens;
    friend class TweenHandle;
    friend struct TweenOps;

    struct Item {
        Tween* Child;
        uint32_t Generation;
        float Start;
    };

    void Reset();
    float TotalDuration() const;  // delay + every loop (infinite loops count once)

    uint32_t _generation = 1;
    TweenKind _kind = TweenKind::Interval;
    Ease _ease = Ease::Default;
    LoopType _loopType = LoopType::Restart;
    int _loops = 1;  // -1 forever
    float _duration = 0.0f;
    float _delay = 0.0f;
    float _elapsed = 0.0f;
    bool _unscaled = false;
    bool _started = false;
    bool _finished = false;  // reached its end; recycled after the frame
    bool _killed = false;
    bool _paused = false;
    bool _pending = false;  // created this frame, joins the active list after the pass
    bool _hasTarget = false;
    bool _relative = false;  // the end values are offsets from the start values
    Tween* _parent = nullptr;

    uint8_t _mask = 0x0F;  // which of the four channels move
    float _from[4] = {0, 0, 0, 0};
    float _to[4] = {0, 0, 0, 0};
    bool _fromSet = false;
    Ref<GameObject> _target;
    std::function<void(float*)> _get;
    std::function<void(const float*)> _set;
    std::function<void()> _onComplete;

    CatmullRomPath _path;
    std::vector<Vector3> _waypoints;
    int _resolution = 10;
    bool _pathLocal = false;

    std::vector<Item> _items;
    float _lastStart = 0.0f;
    float _end = 0.0f;
};

class TweenHandle {
public:
    TweenHandle() = default;

    // The tween exists and has not finished or been killed.
    bool IsActive() const;
    bool IsPlaying() const { return IsActive() && !_t->_paused; }

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // Steps with the unscaled frame delta (menus while the game is paused or slowed).
    TweenHandle& SetUnscaled(bool unscaled = true);
    // loops -1 repeats forever; Yoyo plays every other loop backwards.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end values become offsets from where the tween starts.
    TweenHandle& SetRelative(bool relative = true);
    TweenHandle& OnComplete(std::function<void()> callback);
    // Starts from these values instead of the current ones (Value tweens: first channels).
    TweenHandle& From(Vector3 from);
    TweenHandle& From(float from);
    TweenHandle& Pause();
    TweenHandle& Play();

    // Stops it; with complete it first jumps to its end and its completion callback runs.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    float Duration() const;
    float Elapsed() const;

    // Sequences: Append puts a tween after everything so far, Join starts it with the last
    // appended one, Insert at a time from the sequence's start. A tween given to a sequence
    // is run by it and no longer on its own.
    TweenHandle& Append(TweenHandle tween);
    TweenHandle& Join(TweenHandle tween);
    TweenHandle& Insert(float atTime, TweenHandle tween);
    TweenHandle& AppendInterval(float seconds);
    TweenHandle& PrependInterval(float seconds);
    TweenHandle& AppendCallback(std::function<void()> callback);
    TweenHandle& InsertCallback(float atTime, std::function<void()> callback);

private:
    friend class Tweens;
    TweenHandle(Tween* t, uint32_t generation) : _t(t), _generation(generation) {}
    Tween* Live() const;
    TweenHandle& Add(float start, TweenHandle tween, bool join);

    Tween* _t = nullptr;
    uint32_t _generation = 0;
};

}  // namespace engine
