#pragma once
// Tracks of named animations. Each track plays one entry at a time; SetAnimation replaces
// what a track plays at once, AddAnimation queues an entry behind the last one:
//   delay > 0   starts it that many seconds after the previous entry started (cutting it short),
//   delay <= 0  starts it when the previous entry ends, plus delay (a looping one never ends).
// On an empty track a queued entry starts after its delay.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AnimationClip;

struct TrackEntry {
    std::string Name;
    const AnimationClip* Clip = nullptr;
    bool Loop = false;
    float Delay = 0.0f;
    float Time = 0.0f;  // seconds played
    float TimeScale = 1.0f;
    // Every time a pass ends (each loop of a looping entry).
    std::function<void(TrackEntry&)> Complete;
    // When it stops playing (replaced, cleared or followed by the next queued entry).
    std::function<void(TrackEntry&)> End;

    float Duration() const;
    bool IsComplete() const { return !Loop && Time >= Duration(); }
};

class AnimationState {
public:
    using ClipLookup = std::function<const AnimationClip*(const std::string&)>;
    explicit AnimationState(ClipLookup lookup) : _lookup(std::move(lookup)) {}

    // nullptr (and the track left alone) when no clip has that name.
    TrackEntry* SetAnimation(int track, const std::string& name, bool loop);
    TrackEntry* AddAnimation(int track, const std::string& name, bool loop, float delay);
    void ClearTrack(int track);
    void ClearTracks();
    TrackEntry* GetCurrent(int track);
    int QueuedCount(int track) const;
    int TrackCount() const { return static_cast<int>(_tracks.size()); }

    // Advances every track; entries that reach their turn start, ended ones go.
    void Update(float delta);
    // Called with (track, entry) for every playing entry after Update, in track order.
    template <class F>
    void ForEachPlaying(F&& f) {
        for (size_t i = 0; i < _tracks.size(); ++i) {
            if (_tracks[i].Current) f(static_cast<int>(i), *_tracks[i].Current);
        }
    }
    // The clip a track played last before the current one changed (for restoring poses).
    const AnimationClip* TakeReplacedClip(int track);

private:
    struct Track {
        std::unique_ptr<TrackEntry> Current;
        std::deque<std::unique_ptr<TrackEntry>> Queue;
        float Idle = 0.0f;  // time spent empty, for a queued entry's delay
        std::vector<const AnimationClip*> Replaced;
    };
    Track* Get(int track);
    void Replace(Track& t, std::unique_ptr<TrackEntry> next);

    ClipLookup _lookup;
    // A deque keeps every Track in place while callbacks add tracks.
    std::deque<Track> _tracks;
    // Ended entries live until the next Update: their callbacks may be running.
    std::vector<std::unique_ptr<TrackEntry>> _ended;
};

}  // namespace engine
