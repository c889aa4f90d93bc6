#include "engine/audio/mixer/MixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <array>
#include <cmath>

#include "engine/base/Log.h"

namespace eng {
namespace {

constexpr int kChannels = 32;
constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;

int mixVolume(float v) { return static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); }

Mix_Chunk* chunkOf(AudioClip* clip) { return reinterpret_cast<Mix_Chunk*>(clip); }
Mix_Music* musicOf(AudioClip* clip) { return reinterpret_cast<Mix_Music*>(clip); }

class MixerBackend final : public AudioBackend {
public:
    MixerBackend() { Mix_AllocateChannels(kChannels); }

    // The audio engine unloads every clip before it lets a back-end go.
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    AudioClip* loadEffect(const char* fullPath) override {
        Mix_Chunk* chunk = Mix_LoadWAV(fullPath);
        if (!chunk) log("audio: cannot play '%s' (%s): that effect stays silent", fullPath, Mix_GetError());
        return reinterpret_cast<AudioClip*>(chunk);
    }

    void unloadEffect(AudioClip* clip) override {
        for (int ch = 0; ch < kChannels; ++ch)
            if (Mix_GetChunk(ch) == chunkOf(clip)) _owner[ch] = 0;
        Mix_FreeChunk(chunkOf(clip));  // halts the channels still playing it
    }

    // Allocates nothing unless panned (SDL_mixer registers its panning effect per play; every
    // caller in the game plays centred).
    void playEffect(unsigned id, AudioClip* clip, bool loop, float pitch, float pan, float gain) override {
        if (pitch != 1.f && !_pitchReported) {
            _pitchReported = true;
            log("audio: pitch %g is not supported here; effects play at their own pitch", static_cast<double>(pitch));
        }
        const int ch = freeChannel();
        if (ch < 0) {
            if (!_busyReported) log("audio: all %d channels are busy; an effect is left out", kChannels);
            _busyReported = true;
            return;
        }
        _owner[ch] = id;
        _gain[ch] = gain;
        Mix_Volume(ch, mixVolume(gain * _effectsVolume));
        if (pan != 0.f) {
            const auto left = static_cast<Uint8>(std::lround(255.f * (pan > 0.f ? 1.f - pan : 1.f)));
            const auto right = static_cast<Uint8>(std::lround(255.f * (pan < 0.f ? 1.f + pan : 1.f)));
            Mix_SetPanning(ch, left, right);
        }
        if (Mix_PlayChannel(ch, chunkOf(clip), loop ? -1 : 0) < 0) _owner[ch] = 0;
    }

    void pauseEffect(unsigned id) override {
        if (const int ch = channelOf(id); ch >= 0) Mix_Pause(ch);
    }
    void resumeEffect(unsigned id) override {
        if (const int ch = channelOf(id); ch >= 0) Mix_Resume(ch);
    }
    void stopEffect(unsigned id) override {
        if (const int ch = channelOf(id); ch >= 0) {
            Mix_HaltChannel(ch);
            _owner[ch] = 0;
        }
    }
    void pauseAllEffects() override { Mix_Pause(-1); }
    void resumeAllEffects() override { Mix_Resume(-1); }
    void stopAllEffects() override {
        Mix_HaltChannel(-1);
        _owner.fill(0);
    }

    void setEffectsVolume(float volume) override {
        _effectsVolume = volume;
        for (int ch = 0; ch < kChannels; ++ch)
            if (_owner[ch] != 0) Mix_Volume(ch, mixVolume(_gain[ch] * volume));
    }

    AudioClip* loadMusic(const char* fullPath) override {
        // By what the file holds, not by its name's extension, as effects are.
        SDL_RWops* file = SDL_RWFromFile(fullPath, "rb");
        Mix_Music* music = file ? Mix_LoadMUS_RW(file, SDL_TRUE) : nullptr;
        if (!music) log("audio: cannot play '%s' (%s): that music stays silent", fullPath, Mix_GetError());
        return reinterpret_cast<AudioClip*>(music);
    }

    void unloadMusic(AudioClip* clip) override {
        if (clip == _music) {
            Mix_HaltMusic();
            _music = nullptr;
        }
        Mix_FreeMusic(musicOf(clip));
    }

    void playMusic(AudioClip* clip, bool loop) override {
        _music = clip;
        if (Mix_PlayMusic(musicOf(clip), loop ? -1 : 1) < 0) log("audio: the music does not start (%s)", Mix_GetError());
    }
    void stopMusic() override { Mix_HaltMusic(); }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    void setMusicVolume(float volume) override { Mix_VolumeMusic(mixVolume(volume)); }
    bool isMusicActive() override { return Mix_PlayingMusic() != 0; }

private:
    // A channel neither playing nor paused (a paused channel still counts as playing).
    static int freeChannel() {
        for (int ch = 0; ch < kChannels; ++ch)
            if (!Mix_Playing(ch)) return ch;
        return -1;
    }

    // The channel still sounding this effect, or -1 when it ended or was never started.
    [[nodiscard]] int channelOf(unsigned id) const {
        if (id == 0) return -1;
        for (int ch = 0; ch < kChannels; ++ch)
            if (_owner[ch] == id) return Mix_Playing(ch) ? ch : -1;
        return -1;
    }

    std::array<unsigned, kChannels> _owner{};  // effect id per channel, 0 for none
    std::array<float, kChannels> _gain{};
    float _effectsVolume = 1.f;
    AudioClip* _music = nullptr;
    bool _pitchReported = false;
    bool _busyReported = false;
};

// ALSA's library prints its own lines for every configuration it cannot open (a machine without
// a sound card prints a dozen); SDL reports the failure that matters in one.
void ignoreAlsaLine(const char*, int, const char*, int, const char*, ...) {}

void quietenAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept: SDL loads the same one
    if (!alsa) return;
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaLine);
}

}  // namespace

std::unique_ptr<AudioBackend> openMixerBackend(std::string& whyNot) {
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    // Decoders missing here show up as a log line for each file they cannot open.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        whyNot = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerBackend>();
}

}  // namespace eng
