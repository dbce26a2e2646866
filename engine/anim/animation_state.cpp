/*
 * Keeps time for tracks of entries and decides when one gives way to the next; it computes no
 * poses. SetAnimation and AddAnimation resolve a name through the lookup, then start or queue an
 * entry, and Update spends the frame's time on each track. A current entry is changed through
 * Replace, which notes the old clip for TakeReplacedClip and moves the old entry to _ended. A
 * pointer to an entry that has played stays valid until the first Update after it ends; a queued
 * one dies when its queue is cleared.
 */
#include "engine/anim/animation_state.h"

#include <cmath>

#include "engine/anim/animation_clip.h"

namespace engine {

float TrackEntry::Duration() const { return Clip ? Clip->Duration : 0.0f; }

// Accepts 0 to 63 and adds the tracks up to that index: asking for 5 on an empty state makes six.
AnimationState::Track* AnimationState::Get(int track) {
    if (track < 0 || track > 63) return nullptr;
    if (static_cast<size_t>(track) >= _tracks.size()) _tracks.resize(static_cast<size_t>(track) + 1);
    return &_tracks[static_cast<size_t>(track)];
}

// The new entry is in place before End runs, so the callback sees the changed track and may change
// it again. For that reason t is not touched afterwards. A null next empties the track.
void AnimationState::Replace(Track& t, std::unique_ptr<TrackEntry> next) {
    if (t.Current) {
        t.Replaced.push_back(t.Current->Clip);
        _ended.push_back(std::move(t.Current));
        TrackEntry& old = *_ended.back();
        t.Current = std::move(next);
        t.Idle = 0.0f;
        if (old.End) old.End(old);
        return;
    }
    t.Current = std::move(next);
    t.Idle = 0.0f;
}

TrackEntry* AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
    Track* t = Get(track);
    const AnimationClip* clip = _lookup ? _lookup(name) : nullptr;
    if (!t || !clip) return nullptr;
    // Cleared before Replace, so entries that the old one's End callback queues are kept.
    t->Queue.clear();
    auto e = std::make_unique<TrackEntry>();
    e->Name = name;
    e->Clip = clip;
    e->Loop = loop;
    TrackEntry* raw = e.get();
    Replace(*t, std::move(e));
    return raw;
}

// Starts nothing itself, even on an empty track; Update brings the entry in.
TrackEntry* AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    Track* t = Get(track);
    const AnimationClip* clip = _lookup ? _lookup(name) : nullptr;
    if (!t || !clip) return nullptr;
    auto e = std::make_unique<TrackEntry>();
    e->Name = name;
    e->Clip = clip;
    e->Loop = loop;
    e->Delay = delay;
    TrackEntry* raw = e.get();
    t->Queue.push_back(std::move(e));
    return raw;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return;
    Track& t = _tracks[static_cast<size_t>(track)];
    t.Queue.clear();
    Replace(t, nullptr);
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < _tracks.size(); ++i) ClearTrack(static_cast<int>(i));
}

TrackEntry* AnimationState::GetCurrent(int track) {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return nullptr;
    return _tracks[static_cast<size_t>(track)].Current.get();
}

int AnimationState::QueuedCount(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return 0;
    return static_cast<int>(_tracks[static_cast<size_t>(track)].Queue.size());
}

// Hands out the latest clip first and removes it; call until nullptr to drain the list.
const AnimationClip* AnimationState::TakeReplacedClip(int track) {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size()) return nullptr;
    auto& list = _tracks[static_cast<size_t>(track)].Replaced;
    if (list.empty()) return nullptr;
    const AnimationClip* c = list.back();
    list.pop_back();
    return c;
}

void AnimationState::Update(float delta) {
    _ended.clear();
    for (size_t ti = 0; ti < _tracks.size(); ++ti) {
        Track& t = _tracks[ti];
        float remaining = delta;
        // A long frame may pass several queued entries; each takes the time left over.
        for (int guard = 0; guard < 16; ++guard) {
            if (!t.Current) {
                if (t.Queue.empty()) break;
                TrackEntry& next = *t.Queue.front();
                float wait = next.Delay > 0.0f ? next.Delay : 0.0f;
                // Idle grows only while an entry waits. With a delay of 0.5, 0.3 idle and 0.3
                // remaining, the wait uses 0.2 and the entry plays the other 0.1 on the next pass.
                if (t.Idle + remaining < wait) {
                    t.Idle += remaining;
                    remaining = 0.0f;
                    break;
                }
                remaining -= std::max(0.0f, wait - t.Idle);
                std::unique_ptr<TrackEntry> e = std::move(t.Queue.front());
                t.Queue.pop_front();
                Replace(t, std::move(e));
                continue;
            }
            TrackEntry& cur = *t.Current;
            float before = cur.Time;
            float step = remaining * cur.TimeScale;
            float dur = cur.Duration();
            // When the next queued entry takes over, measured on the current one's clock.
            float handover = -1.0f;
            // A delay of 0.5 hands over at 0.5, even from a looping entry; -0.2 behind a
            // one-second entry hands over at 0.8. -1 means no handover.
            if (!t.Queue.empty()) {
                const TrackEntry& next = *t.Queue.front();
                if (next.Delay > 0.0f) {
                    handover = next.Delay;
                } else if (!cur.Loop) {
                    handover = std::max(0.0f, dur + next.Delay);
                }
            }
            if (handover >= 0.0f && before + step >= handover) {
                // used is on the entry's clock, remaining in frame time. From 0.9 to a handover at
                // 1.0 at TimeScale 2, used is 0.1 and costs 0.05 of the frame. An entry with no
                // positive TimeScale uses up all of it.
                float used = std::max(0.0f, handover - before);
                cur.Time = handover;
                remaining -= cur.TimeScale > 0.0f ? used / cur.TimeScale : remaining;
                // An entry cut short of its duration gets no Complete. Its time already stands at
                // the handover, so a further pass can't report it twice.
                if (!cur.Loop && dur > 0.0f && before < dur && handover >= dur && cur.Complete) {
                    cur.Complete(cur);
                    // The callback changed the track itself: its choice stands.
                    if (t.Current.get() != &cur || t.Queue.empty()) continue;
                }
                std::unique_ptr<TrackEntry> e = std::move(t.Queue.front());
                t.Queue.pop_front();
                Replace(t, std::move(e));
                continue;
            }
            cur.Time = before + step;
            if (dur > 0.0f && cur.Complete) {
                if (cur.Loop) {
                    // Fires when the count of whole passes rises: with a duration of 0.4, going
                    // from 0.7 to 0.9 moves it from 1 to 2.
                    if (std::floor(cur.Time / dur) > std::floor(before / dur)) cur.Complete(cur);
                } else if (before < dur && cur.Time >= dur) {
                    cur.Complete(cur);
                }
            }
            break;
        }
    }
}

}  // namespace engine
