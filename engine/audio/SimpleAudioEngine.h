#pragma once
// The audio engine: keeps the state a game asks about (the music, its pause, the effects and
// their ids, the volumes), records every call with the engine time so tests can check what was
// heard and when, and plays through an AudioBackend when one is set (silent without).
//
// Rules worth knowing:
// - Effect ids are never 0 and never reused.
// - isBackgroundMusicPlaying() is false while the music is paused.
// - Music plays until stopped (the engine's own view knows no track lengths; a back-end that hears
//   a music without loop play out ends it); playing the same file again restarts it.
// - A non-looping effect counts as playing for getEffectDuration() seconds of engine time
//   (paused time excluded); a looping one until stopped. Stopping an id that ended or never
//   existed does nothing here; the back-end is still told, since a real sound can outlast the
//   engine's view of it.
// - Volumes are clamped to [0, 1]; the recorded call keeps the value asked for.
// - Queries are recorded too, so the list shows what the game looked at and when.
// - A file is found once: what a name resolved to (and the back-end's decoded clip) is kept until
//   the file utilities' search paths change or the effect is unloaded, so playing an effect that
//   is loaded touches no file system and, once the record has room, allocates nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioBackend;

// Names are views of strings the audio engine keeps until end().
struct AudioCall {
    double time = 0.0;       // engine time (Director::getTotalTime) of the call
    std::string_view call;   // the member function's name, e.g. "playEffect"
    std::string_view path;   // file as passed, when the call takes one
    unsigned id = 0;         // effect id returned or addressed
    bool loop = false;
    float pitch = 1.f;
    float pan = 0.f;
    float gain = 1.f;
    float volume = 0.f;      // asked for by the set-volume calls, returned by the getters
    bool releaseData = false;
};

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Stops everything and drops the instance (and its recorded calls).
    static void end();

    // --- music --------------------------------------------------------------------------------
    void preloadBackgroundMusic(const char* filePath);
    void playBackgroundMusic(const char* filePath, bool loop = false);
    // releaseData unloads the music, so willPlayBackgroundMusic() turns false.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    // Only a paused music resumes.
    void resumeBackgroundMusic();
    // Restarts the current music from the beginning (it plays afterwards).
    void rewindBackgroundMusic();
    [[nodiscard]] bool willPlayBackgroundMusic();
    [[nodiscard]] bool isBackgroundMusicPlaying();
    [[nodiscard]] float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);

    // --- effects ------------------------------------------------------------------------------
    [[nodiscard]] float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned playEffect(const char* filePath, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void pauseEffect(unsigned soundId);
    void pauseAllEffects();
    void resumeEffect(unsigned soundId);
    void resumeAllEffects();
    void stopEffect(unsigned soundId);
    void stopAllEffects();
    void preloadEffect(const char* filePath);
    void unloadEffect(const char* filePath);

    // --- output -------------------------------------------------------------------------------
    // Where sounds are heard; nullptr (the start) is silence. Clips of the previous back-end go
    // with it; the volumes carry over.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    [[nodiscard]] AudioBackend* getBackend() const;

    // --- test hooks ---------------------------------------------------------------------------
    // On from the start. A long session nobody inspects switches it off, so the record stays small.
    void setRecording(bool on);
    [[nodiscard]] const std::vector<AudioCall>& getCalls() const;
    // The recorded calls of one kind, in order.
    [[nodiscard]] std::vector<AudioCall> getCalls(const std::string& call) const;
    void clearCalls();
    [[nodiscard]] bool isEffectPlaying(unsigned soundId);
    [[nodiscard]] bool isEffectPaused(unsigned soundId);
    // Ids of the effects playing now (paused ones excluded), in play order.
    [[nodiscard]] std::vector<unsigned> playingEffects();
    // The music loaded (preloaded or played), empty when none.
    [[nodiscard]] std::string getBackgroundMusicPath() const;
    [[nodiscard]] bool isBackgroundMusicPaused() const;
    [[nodiscard]] bool isEffectPreloaded(const std::string& filePath) const;
    // How long a non-looping effect plays, in engine seconds (default 1).
    void setEffectDuration(double seconds);
    [[nodiscard]] double getEffectDuration() const;

    SimpleAudioEngine(const SimpleAudioEngine&) = delete;
    SimpleAudioEngine& operator=(const SimpleAudioEngine&) = delete;

private:
    struct Impl;
    SimpleAudioEngine();
    ~SimpleAudioEngine();
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
