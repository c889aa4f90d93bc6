#pragma once
// The single front through which the game plays music and effects. It honours the stored
// off-switches and remembers the effect id of the latest play of each file, so an effect can be
// stopped by its file name.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class SoundManager {
public:
    static SoundManager* getInstance();
    static void destroyInstance();
    virtual ~SoundManager() = default;

    bool init();

    // With sound off, plays nothing and returns 0. The defaults are every effect's: once, at normal
    // pitch, centred, at full gain.
    unsigned int playSound(const char* file, bool loop = false, float pitch = 1.f, float pan = 0.f, float gain = 1.f);
    // Stops the latest play of the file.
    void stopSound(const char* file);
    void stopSound(int soundId);
    // Keeps the remembered ids.
    void stopAllSound();
    void pauseAllSound();
    void resumeAllSound();
    void preLoadSound(const char* file);
    void setSoundVolume(float volume);

    void preLoadBackgroundMusic(const char* file);
    void playBackgroundMusic(const char* file);
    void playBackgroundMusic(const char* file, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    [[nodiscard]] bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);

    void pauseAll();
    void resumeAll();
    void stopAll();

    void setSoundEnable(bool on);
    // True when music is playing after the switch.
    bool setBackgroundMusicEnable(bool on);
    // Both switches at once, as the title's toggle sets them: one write and one flush, so a
    // process killed right after never keeps one switch without the other. Returns what
    // setBackgroundMusicEnable returns.
    bool setSoundAndMusicEnable(bool on);
    void setVibrateEnable(bool on);
    void saveSoundState();
    void saveBackgroundMusicState();
    void saveVibrateState();
    [[nodiscard]] bool isSoundEnable() const { return !soundOff; }
    [[nodiscard]] bool isBackgroundMusicEnable() const { return !musicOff; }
    [[nodiscard]] bool isVibrateEnable() const { return !vibrateOff; }
    void vibrate() {}

    // How many ids are remembered for the file (0 or 1 after any play).
    [[nodiscard]] std::size_t rememberedIdCount(const std::string& file) const { return effectIds.count(file); }

protected:
    SoundManager() = default;

private:
    // Looked up by the name as passed, so a repeated play allocates nothing.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    void applySoundSwitch();
    bool applyMusicSwitch();

    bool musicOff = false;
    bool soundOff = false;
    bool vibrateOff = false;
    std::unordered_multimap<std::string, int, NameHash, std::equal_to<>> effectIds;
};
