#include "engine/audio/SimpleAudioEngine.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/base/Log.h"
#include "engine/director/Director.h"

#include "engine/resources/FileUtils.h"

namespace eng {
namespace {

SimpleAudioEngine* g_instance = nullptr;

// Without a director (before start-up or after tear-down) the clock reads 0.
double engineTime() {
    const Director* d = Director::getInstanceIfExists();
    return d ? d->getTotalTime() : 0.0;
}

float clampVolume(float v) { return std::clamp(v, 0.f, 1.f); }

std::string pathOf(const char* p) { return p ? p : ""; }

}  // namespace

struct SimpleAudioEngine::Impl {
    enum class MusicState { Stopped, Playing, Paused };

    struct Effect {
        std::string path;
        bool loop = false;
        bool paused = false;
        double playedBefore = 0.0;  // engine seconds played before the last resume
        double resumedAt = 0.0;
    };

    std::vector<AudioCall> calls;
    std::string musicPath;
    MusicState musicState = MusicState::Stopped;
    float musicVolume = 1.f;
    float effectsVolume = 1.f;
    double effectDuration = 1.0;
    unsigned nextId = 1;
    std::map<unsigned, Effect> effects;  // id order is play order
    std::set<std::string> preloadedEffects;
    std::set<std::string> reportedMissing;

    AudioCall& record(const char* call, std::string path = {}, unsigned id = 0) {
        AudioCall c;
        c.time = engineTime();
        c.call = call;
        c.path = std::move(path);
        c.id = id;
        calls.push_back(std::move(c));
        return calls.back();
    }

    // Missing files are reported once per path; the call still goes ahead like the real engine's.
    void checkFile(const std::string& path) {
        if (path.empty()) {
            if (reportedMissing.insert(path).second) log("SimpleAudioEngine: empty file name");
            return;
        }
        auto* files = FileUtils::getInstance();
        if (!files->isFileExist(path) && reportedMissing.insert(path).second)
            log("SimpleAudioEngine: sound file '%s' not found", path.c_str());
    }

    [[nodiscard]] double elapsed(const Effect& e, double now) const {
        return e.playedBefore + (e.paused ? 0.0 : now - e.resumedAt);
    }

    // Forgets non-looping effects that have played out.
    void prune() {
        const double now = engineTime();
        for (auto it = effects.begin(); it != effects.end();) {
            const Effect& e = it->second;
            if (!e.loop && elapsed(e, now) >= effectDuration)
                it = effects.erase(it);
            else
                ++it;
        }
    }

    void pause(Effect& e, double now) {
        if (e.paused) return;
        e.playedBefore = elapsed(e, now);
        e.paused = true;
    }

    void resume(Effect& e, double now) {
        if (!e.paused) return;
        e.paused = false;
        e.resumedAt = now;
    }
};

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (!g_instance) g_instance = new SimpleAudioEngine();
    return g_instance;
}

void SimpleAudioEngine::end() {
    delete g_instance;
    g_instance = nullptr;
}

SimpleAudioEngine::SimpleAudioEngine() : _impl(std::make_unique<Impl>()) {}
SimpleAudioEngine::~SimpleAudioEngine() = default;

// --- music ------------------------------------------------------------------------------------

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    const std::string path = pathOf(filePath);
    _impl->record("preloadBackgroundMusic", path);
    _impl->checkFile(path);
    // One music is loaded at a time; loading another stops the current one.
    if (path != _impl->musicPath) {
        _impl->musicPath = path;
        _impl->musicState = Impl::MusicState::Stopped;
    }
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    const std::string path = pathOf(filePath);
    _impl->record("playBackgroundMusic", path).loop = loop;
    _impl->checkFile(path);
    _impl->musicPath = path;
    _impl->musicState = Impl::MusicState::Playing;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    _impl->record("stopBackgroundMusic", _impl->musicPath).releaseData = releaseData;
    _impl->musicState = Impl::MusicState::Stopped;
    if (releaseData) _impl->musicPath.clear();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    _impl->record("pauseBackgroundMusic", _impl->musicPath);
    if (_impl->musicState == Impl::MusicState::Playing) _impl->musicState = Impl::MusicState::Paused;
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    _impl->record("resumeBackgroundMusic", _impl->musicPath);
    if (_impl->musicState == Impl::MusicState::Paused) _impl->musicState = Impl::MusicState::Playing;
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    _impl->record("rewindBackgroundMusic", _impl->musicPath);
    if (!_impl->musicPath.empty()) _impl->musicState = Impl::MusicState::Playing;
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    _impl->record("willPlayBackgroundMusic", _impl->musicPath);
    return !_impl->musicPath.empty();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    _impl->record("isBackgroundMusicPlaying", _impl->musicPath);
    return _impl->musicState == Impl::MusicState::Playing;
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    _impl->record("getBackgroundMusicVolume").volume = _impl->musicVolume;
    return _impl->musicVolume;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    _impl->record("setBackgroundMusicVolume").volume = volume;
    _impl->musicVolume = clampVolume(volume);
}

// --- effects ----------------------------------------------------------------------------------

float SimpleAudioEngine::getEffectsVolume() {
    _impl->record("getEffectsVolume").volume = _impl->effectsVolume;
    return _impl->effectsVolume;
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    _impl->record("setEffectsVolume").volume = volume;
    _impl->effectsVolume = clampVolume(volume);
}

unsigned SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
    const std::string path = pathOf(filePath);
    const unsigned id = _impl->nextId++;
    if (_impl->nextId == 0) _impl->nextId = 1;  // wrapped: 0 stays reserved
    AudioCall& c = _impl->record("playEffect", path, id);
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    _impl->checkFile(path);
    _impl->prune();
    Impl::Effect e;
    e.path = path;
    e.loop = loop;
    e.resumedAt = c.time;
    _impl->effects[id] = e;
    return id;
}

void SimpleAudioEngine::pauseEffect(unsigned soundId) {
    _impl->prune();
    auto it = _impl->effects.find(soundId);
    _impl->record("pauseEffect", it != _impl->effects.end() ? it->second.path : std::string(), soundId);
    if (it != _impl->effects.end()) _impl->pause(it->second, engineTime());
}

void SimpleAudioEngine::pauseAllEffects() {
    _impl->record("pauseAllEffects");
    _impl->prune();
    const double now = engineTime();
    for (auto& [id, e] : _impl->effects) _impl->pause(e, now);
}

void SimpleAudioEngine::resumeEffect(unsigned soundId) {
    _impl->prune();
    auto it = _impl->effects.find(soundId);
    _impl->record("resumeEffect", it != _impl->effects.end() ? it->second.path : std::string(), soundId);
    if (it != _impl->effects.end()) _impl->resume(it->second, engineTime());
}

void SimpleAudioEngine::resumeAllEffects() {
    _impl->record("resumeAllEffects");
    _impl->prune();
    const double now = engineTime();
    for (auto& [id, e] : _impl->effects) _impl->resume(e, now);
}

void SimpleAudioEngine::stopEffect(unsigned soundId) {
    _impl->prune();
    auto it = _impl->effects.find(soundId);
    _impl->record("stopEffect", it != _impl->effects.end() ? it->second.path : std::string(), soundId);
    if (it != _impl->effects.end()) _impl->effects.erase(it);
}

void SimpleAudioEngine::stopAllEffects() {
    _impl->record("stopAllEffects");
    _impl->effects.clear();
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    const std::string path = pathOf(filePath);
    _impl->record("preloadEffect", path);
    _impl->checkFile(path);
    _impl->preloadedEffects.insert(path);
}

void SimpleAudioEngine::unloadEffect(const char* filePath) {
    const std::string path = pathOf(filePath);
    _impl->record("unloadEffect", path);
    _impl->preloadedEffects.erase(path);
    // Unloading a sound stops its voices, as in the real engine.
    for (auto it = _impl->effects.begin(); it != _impl->effects.end();)
        it = it->second.path == path ? _impl->effects.erase(it) : std::next(it);
}

// --- test hooks -------------------------------------------------------------------------------

const std::vector<AudioCall>& SimpleAudioEngine::getCalls() const { return _impl->calls; }

std::vector<AudioCall> SimpleAudioEngine::getCalls(const std::string& call) const {
    std::vector<AudioCall> out;
    for (const auto& c : _impl->calls)
        if (c.call == call) out.push_back(c);
    return out;
}

void SimpleAudioEngine::clearCalls() { _impl->calls.clear(); }

bool SimpleAudioEngine::isEffectPlaying(unsigned soundId) {
    _impl->prune();
    auto it = _impl->effects.find(soundId);
    return it != _impl->effects.end() && !it->second.paused;
}

bool SimpleAudioEngine::isEffectPaused(unsigned soundId) {
    _impl->prune();
    auto it = _impl->effects.find(soundId);
    return it != _impl->effects.end() && it->second.paused;
}

std::vector<unsigned> SimpleAudioEngine::playingEffects() {
    _impl->prune();
    std::vector<unsigned> ids;
    for (const auto& [id, e] : _impl->effects)
        if (!e.paused) ids.push_back(id);
    return ids;
}

std::string SimpleAudioEngine::getBackgroundMusicPath() const { return _impl->musicPath; }

bool SimpleAudioEngine::isBackgroundMusicPaused() const {
    return _impl->musicState == Impl::MusicState::Paused;
}

bool SimpleAudioEngine::isEffectPreloaded(const std::string& filePath) const {
    return _impl->preloadedEffects.count(filePath) > 0;
}

void SimpleAudioEngine::setEffectDuration(double seconds) { _impl->effectDuration = std::max(0.0, seconds); }

double SimpleAudioEngine::getEffectDuration() const { return _impl->effectDuration; }

}  // namespace eng
