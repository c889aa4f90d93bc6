/*
 * Passes music and effect calls to the audio engine, gated by switches that are read from the user
 * defaults when the instance is first made. Starting and resuming check the switches; pausing does
 * not. Each play stores its effect id under the file name, where 0 means nothing to stop, and the
 * stop methods use and clear that id. The sound and music setters change the flag, save it, then
 * apply it to what is already playing.
 */
#include "Utils/SoundManager.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/storage/UserDefault.h"

namespace {

// The stored values are off-flags despite the key names: true under "sound_state" means sound is
// off.
constexpr const char* kSoundState = "sound_state";
constexpr const char* kMusicState = "music_state";
constexpr const char* kVibrateState = "vibrate_state";

SoundManager* g_instance = nullptr;

eng::SimpleAudioEngine* audio() { return eng::SimpleAudioEngine::getInstance(); }

}  // namespace

SoundManager* SoundManager::getInstance() {
    if (!g_instance) {
        g_instance = new SoundManager();
        g_instance->init();
    }
    return g_instance;
}

// Deleting null does nothing, so a repeated call is harmless. Clearing the pointer lets the next
// getInstance build a new object, which reads the switches again and remembers no ids. Pointers
// handed out earlier must not be used after this.
void SoundManager::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// A key that was never stored reads as false, so sound, music and vibration start switched on.
bool SoundManager::init() {
    auto* store = eng::UserDefault::getInstance();
    soundOff = store->getBoolForKey(kSoundState, false);
    musicOff = store->getBoolForKey(kMusicState, false);
    vibrateOff = store->getBoolForKey(kVibrateState, false);
    return true;
}

unsigned int SoundManager::playSound(const char* file, bool loop, float pitch, float pan, float gain) {
    if (soundOff || !file) return 0;
    // A new play replaces the id of the one before. If a file plays as 5 and then as 8, stopping
    // by name reaches 8, while 5 can be stopped only by its id or by stopAllSound.
    unsigned int id = audio()->playEffect(file, loop, pitch, pan, gain);
    // At most one id per name is ever kept, so the first entry is the only one.
    if (auto found = effectIds.find(std::string_view(file)); found != effectIds.end())
        found->second = static_cast<int>(id);
    else
        effectIds.emplace(file, static_cast<int>(id));
    return id;
}

void SoundManager::stopSound(const char* file) {
    // Turning the switch off has already stopped the effects, so there is nothing to do here while
    // it is off.
    if (soundOff || !file) return;
    auto found = effectIds.find(std::string_view(file));
    if (found == effectIds.end() || found->second == 0) return;
    const int id = found->second;
    // The entry stays with id 0, so a second stop returns early and the next play reuses the
    // stored name.
    found->second = 0;
    audio()->stopEffect(static_cast<unsigned int>(id));
}

void SoundManager::stopSound(int soundId) {
    audio()->stopEffect(static_cast<unsigned int>(soundId));
    if (soundId == 0) return;
    // The map is keyed by name, so finding an id takes a walk over the entries.
    for (auto& entry : effectIds)
        if (entry.second == soundId) entry.second = 0;
}

std::size_t SoundManager::rememberedIdCount(const std::string& file) const {
    auto found = effectIds.find(std::string_view(file));
    return found != effectIds.end() && found->second != 0 ? 1 : 0;
}

void SoundManager::stopAllSound() { audio()->stopAllEffects(); }
void SoundManager::pauseAllSound() { audio()->pauseAllEffects(); }
void SoundManager::resumeAllSound() {
    if (!soundOff) audio()->resumeAllEffects();
}
// Works with sound off too, so the effect is ready if sound is turned on later. An entry that
// exists is left alone, because resetting it to 0 would lose the id of an effect still playing.
void SoundManager::preLoadSound(const char* file) {
    audio()->preloadEffect(file);
    if (file && effectIds.find(std::string_view(file)) == effectIds.end()) effectIds.emplace(file, 0);
}
void SoundManager::setSoundVolume(float volume) { audio()->setEffectsVolume(volume); }

void SoundManager::preLoadBackgroundMusic(const char* file) { audio()->preloadBackgroundMusic(file); }
void SoundManager::playBackgroundMusic(const char* file) { playBackgroundMusic(file, true); }
void SoundManager::playBackgroundMusic(const char* file, bool loop) {
    if (musicOff || !file) return;
    audio()->playBackgroundMusic(file, loop);
}
void SoundManager::pauseBackgroundMusic() { audio()->pauseBackgroundMusic(); }
void SoundManager::resumeBackgroundMusic() {
    if (!musicOff) audio()->resumeBackgroundMusic();
}
void SoundManager::stopBackgroundMusic() { audio()->stopBackgroundMusic(false); }
bool SoundManager::isBackgroundMusicPlaying() const { return audio()->isBackgroundMusicPlaying(); }
void SoundManager::setBackgroundMusicVolume(float volume) { audio()->setBackgroundMusicVolume(volume); }

void SoundManager::pauseAll() {
    pauseBackgroundMusic();
    pauseAllSound();
}
void SoundManager::resumeAll() {
    resumeAllSound();
    resumeBackgroundMusic();
}
void SoundManager::stopAll() {
    stopAllSound();
    stopBackgroundMusic();
}

void SoundManager::setSoundEnable(bool on) {
    soundOff = !on;
    saveSoundState();
    applySoundSwitch();
}

bool SoundManager::setBackgroundMusicEnable(bool on) {
    musicOff = !on;
    saveBackgroundMusicState();
    return applyMusicSwitch();
}

bool SoundManager::setSoundAndMusicEnable(bool on) {
    soundOff = !on;
    musicOff = !on;
    auto* store = eng::UserDefault::getInstance();
    store->setBoolForKey(kSoundState, soundOff);
    store->setBoolForKey(kMusicState, musicOff);
    store->flush();
    // The flags are already set at this point, and the apply steps and resumeBackgroundMusic
    // depend on them.
    applySoundSwitch();
    return applyMusicSwitch();
}

// Effects are stopped rather than paused, so turning sound on again brings none of them back.
void SoundManager::applySoundSwitch() {
    if (soundOff) stopAllSound();
}

// Music is only paused, so switching on can resume the same track. No track is started here: a
// false result after switching on tells the caller that nothing is playing and that
// playBackgroundMusic is still needed.
bool SoundManager::applyMusicSwitch() {
    if (!musicOff) {
        resumeBackgroundMusic();
        return isBackgroundMusicPlaying();
    }
    if (isBackgroundMusicPlaying()) pauseBackgroundMusic();
    return false;
}

void SoundManager::setVibrateEnable(bool on) {
    vibrateOff = !on;
    saveVibrateState();
}

// Every switch is flushed at once: a phone often kills the app in the background, and an
// unflushed switch would come back on at the next launch.
void SoundManager::saveSoundState() {
    auto* store = eng::UserDefault::getInstance();
    store->setBoolForKey(kSoundState, soundOff);
    store->flush();
}
void SoundManager::saveBackgroundMusicState() {
    auto* store = eng::UserDefault::getInstance();
    store->setBoolForKey(kMusicState, musicOff);
    store->flush();
}
void SoundManager::saveVibrateState() {
    auto* store = eng::UserDefault::getInstance();
    store->setBoolForKey(kVibrateState, vibrateOff);
    store->flush();
}
