#pragma once
// Where the audio engine's sounds are heard. The audio engine keeps the game's view of sound (its
// state, the effect ids, the record of calls) and resolves every file once; a back-end only makes
// the noise. Without one the audio engine is silent, which is how the tests and headless runs play.
//
// Everything is called on the main thread. Ids are the audio engine's effect ids; a back-end
// ignores ids it does not know (an effect that has ended, or that it could not start). Volumes
// and gains are already clamped to [0, 1], pan to [-1, 1].
namespace eng {

// A decoded effect or an opened music track, owned by the back-end that loaded it.
struct AudioClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // nullptr, after one log line, when the file cannot be read or decoded: that sound is silent.
    [[nodiscard]] virtual AudioClip* loadEffect(const char* fullPath) = 0;
    // Stops the clip's voices first.
    virtual void unloadEffect(AudioClip* clip) = 0;
    // Must not allocate or touch the file system: the game plays effects in steady frames.
    virtual void playEffect(unsigned id, AudioClip* clip, bool loop, float pitch, float pan, float gain) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;

    [[nodiscard]] virtual AudioClip* loadMusic(const char* fullPath) = 0;
    // Stops the music first when it is this one.
    virtual void unloadMusic(AudioClip* clip) = 0;
    // From the start, replacing whatever music plays.
    virtual void playMusic(AudioClip* clip, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    // True while music plays or is paused: false once a music without loop has played out.
    [[nodiscard]] virtual bool isMusicActive() = 0;
};

}  // namespace eng
