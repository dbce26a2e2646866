/*
 * Passes the mono mix to SDL2_mixer through a ring of 16-bit samples shared by two threads. Submit
 * appends frames under SDL's audio lock, and Fill takes them from the head on the audio thread.
 * The write position is not stored but derived from _head and _size.
 */
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

constexpr int kWantedRate = 44100;
constexpr int kChunkFrames = 1024;
// The ring holds at most this long a sound: the latency between a play call and its sound.
constexpr int kRingDivisor = 10;  // 1/10 s

class SdlMixerBackend : public AudioBackend {
public:
    // Fill is hooked with a raw pointer to this object, so it has to be unhooked before the object
    // goes.
    ~SdlMixerBackend() override { Close(); }

    bool Open(std::string* error) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        if (Mix_OpenAudio(kWantedRate, AUDIO_S16SYS, 1, kChunkFrames) != 0) {
            if (error) *error = Mix_GetError();
            // SDL counts subsystem starts, so the failed path gives back the one taken above.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        int rate = 0;
        Uint16 format = 0;
        int channels = 0;
        // The device may open with another rate or channel count than asked for, so the actual
        // values are read back.
        Mix_QuerySpec(&rate, &format, &channels);
        _rate = rate > 0 ? rate : kWantedRate;
        _channels = channels > 0 ? channels : 1;
        // At 44100 Hz the ring holds 4410 frames.
        _ring.assign(static_cast<size_t>(_rate / kRingDivisor), 0);
        _head = _size = 0;
        _open = true;
        // Hooked last, because the callback can run at once and reads the ring, its indices and
        // _channels.
        Mix_HookMusic(&SdlMixerBackend::Fill, this);
        return true;
    }

    void Close() override {
        if (!_open) return;
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _open = false;
    }

    int OutputRate() const override { return _rate; }
    bool WantsSamples() const override { return _open; }
    std::string Name() const override { return "sdl2_mixer"; }

    void Submit(const float* frames, int count) override {
        if (!_open || count <= 0) return;
        SDL_LockAudio();
        const size_t cap = _ring.size();
        for (int i = 0; i < count; ++i) {
            // Sources added together can pass 1, and converting a float outside the range of
            // int16_t is undefined.
            const float v = std::clamp(frames[i], -1.0f, 1.0f);
            // A full ring drops its oldest frame, so the latency stays bounded.
            if (_size == cap) {
                // With a capacity of 4, _head 1 and _size 4, this leaves _head 2 and _size 3, so
                // the new frame lands in slot (2 + 3) % 4 = 1, the one just freed.
                _head = (_head + 1) % cap;
                --_size;
            }
            _ring[(_head + _size) % cap] = static_cast<int16_t>(v * 32767.0f);
            ++_size;
        }
        SDL_UnlockAudio();
    }

private:
    // On the audio thread, with the audio lock held.
    static void Fill(void* self, Uint8* stream, int len) {
        auto* b = static_cast<SdlMixerBackend*>(self);
        auto* out = reinterpret_cast<int16_t*>(stream);
        // len counts bytes: 4096 bytes of stereo are 4096 / 2 / 2 = 1024 frames.
        const int frames = len / static_cast<int>(sizeof(int16_t)) / b->_channels;
        const size_t cap = b->_ring.size();
        for (int f = 0; f < frames; ++f) {
            int16_t v = 0;
            if (b->_size > 0) {
                v = b->_ring[b->_head];
                b->_head = (b->_head + 1) % cap;
                --b->_size;
            }
            for (int c = 0; c < b->_channels; ++c) out[f * b->_channels + c] = v;
        }
    }

    bool _open = false;
    int _rate = kWantedRate;
    int _channels = 1;
    std::vector<int16_t> _ring;
    size_t _head = 0;
    size_t _size = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlMixerBackend() { return std::make_unique<SdlMixerBackend>(); }

}  // namespace engine
