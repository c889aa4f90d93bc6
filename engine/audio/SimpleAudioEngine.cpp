/*
 * Keeps the state of one music track and a list of sound effects, and passes calls on to a
 * back-end when one is set. A play or preload call finds or creates the entry for its file name,
 * records the call, loads the clip on demand and updates the state, which happens even when
 * nothing can be heard. The end of an effect is judged from the director's clock and a set
 * duration, not asked of the back-end. Entries, clips and state live in one Impl, created by
 * getInstance and destroyed by end().
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/audio/AudioBackend.h"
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

}  // namespace

struct SimpleAudioEngine::Impl {
    enum class MusicState { Stopped, Playing, Paused };

    // One file name as the game passes it. Entries are never erased before end(): the record and
    // the effects refer to their names.
    struct Sound {
        // Map nodes do not move when others are added, so this view and pointers to the entry stay
        // valid.
        std::string_view name;         // the key in `sounds`
        std::string fullPath;          // what the name resolved to; empty when nothing was found
        std::uint64_t generation = 0;  // the file utilities' search generation of that look-up
        AudioClip* effect = nullptr;   // the back-end's clips, when loaded (nullptr: unreadable)
        AudioClip* music = nullptr;
        // Kept apart from the pointer so that a file that failed to load, which leaves nullptr, is
        // not tried again on every play.
        bool effectLoaded = false;
        bool musicLoaded = false;
        bool preloaded = false;
    };

    // One started effect. Its played time is playedBefore, plus the time since resumedAt while it
    // is not paused.
    struct Effect {
        unsigned id = 0;
        std::string_view path;
        bool loop = false;
        bool paused = false;
        double playedBefore = 0.0;  // engine seconds played before the last resume
        double resumedAt = 0.0;
    };

    std::vector<AudioCall> calls;
    // Lets record() return a reference in either case, so callers fill in further fields without
    // checking whether recording is on.
    AudioCall discarded;  // what record() fills while recording is off
    bool recording = true;
    std::map<std::string, Sound, std::less<>> sounds;
    // Points into `sounds`.
    Sound* music = nullptr;  // loaded (preloaded or played), or none
    bool musicLoop = false;
    MusicState musicState = MusicState::Stopped;
    float musicVolume = 1.f;
    float effectsVolume = 1.f;
    // Seconds after which a non-looping effect counts as over, whatever the real length of its
    // file or its pitch.
    double effectDuration = 1.0;
    unsigned nextId = 1;
    std::vector<Effect> effects;  // play order
    std::unique_ptr<AudioBackend> backend;

    Impl() {
        calls.reserve(1024);
        effects.reserve(32);
    }

    // The destructor body runs before the members are destroyed, so the back-end is still there to
    // take its clips back.
    ~Impl() { dropClips(); }

    // The reference holds only until the next record(), which may move the vector's elements or
    // overwrite `discarded`. Fill in the extra fields straight away.
    AudioCall& record(std::string_view call, std::string_view path = {}, unsigned id = 0) {
        AudioCall& c = recording ? calls.emplace_back() : (discarded = AudioCall{});
        c.time = engineTime();
        c.call = call;
        c.path = path;
        c.id = id;
        return c;
    }

    Sound& sound(const char* filePath) {
        // A string_view must not be built from a null pointer, hence the substitution.
        const std::string_view name = filePath ? filePath : "";
        // The transparent comparator looks the view up directly, so a known name needs no
        // temporary string.
        auto it = sounds.find(name);
        if (it == sounds.end()) {
            it = sounds.emplace(std::string(name), Sound{}).first;
            // The view has to refer to the key inside the map; the caller's characters may be gone
            // after the call.
            it->second.name = it->first;
        }
        return it->second;
    }

    // Looks the name up again only when the search paths changed since the last look-up. A
    // missing file is logged at each look-up, so once until the paths change; the call still goes
    // ahead, silent.
    void resolve(Sound& s) {
        const std::uint64_t generation = FileUtils::getSearchGeneration();
        if (s.generation == generation) return;
        // Stored before the look-up, so a missing file also counts as looked up and is not
        // searched for on every call.
        s.generation = generation;
        std::string path;
        if (s.name.empty()) {
            log("SimpleAudioEngine: empty file name");
        } else {
            const std::string name(s.name);
            path = FileUtils::getInstance()->fullPathIfExists(name);
            if (path.empty()) log("SimpleAudioEngine: sound file '%s' not found", name.c_str());
        }
        // Loaded clips belong to the old path and go before it is replaced. When the search gives
        // the same path they stay loaded, and whatever plays goes on.
        if (path != s.fullPath) {
            dropEffectClip(s);
            dropMusicClip(s);
            s.fullPath = std::move(path);
        }
    }

    // Returns nullptr without a back-end, for a name that was not found, or for an unreadable
    // file. With no back-end the loaded flag stays false, so the clip is loaded on first use once
    // one is set.
    AudioClip* effectClip(Sound& s) {
        resolve(s);
        if (!backend || s.fullPath.empty()) return nullptr;
        if (!s.effectLoaded) {
            s.effect = backend->loadEffect(s.fullPath.c_str());
            s.effectLoaded = true;
        }
        return s.effect;
    }

    AudioClip* musicClip(Sound& s) {
        resolve(s);
        if (!backend || s.fullPath.empty()) return nullptr;
        if (!s.musicLoaded) {
            s.music = backend->loadMusic(s.fullPath.c_str());
            s.musicLoaded = true;
        }
        return s.music;
    }

    // Clearing the flag as well lets the next use load the file again, even after a failed load.
    // Calling this with nothing loaded does no harm.
    void dropEffectClip(Sound& s) {
        if (s.effect && backend) backend->unloadEffect(s.effect);
        s.effect = nullptr;
        s.effectLoaded = false;
    }

    void dropMusicClip(Sound& s) {
        if (s.music && backend) backend->unloadMusic(s.music);
        s.music = nullptr;
        s.musicLoaded = false;
    }

    void dropClips() {
        for (auto& [name, s] : sounds) {
            dropEffectClip(s);
            dropMusicClip(s);
        }
    }

    // The music as its clip, nullptr when silent.
    [[nodiscard]] AudioClip* currentMusicClip() const { return music && backend ? music->music : nullptr; }

    [[nodiscard]] std::string_view musicName() const { return music ? music->name : std::string_view(); }

    // An effect that played 0.3 s before a pause and resumed at 10.0 has played 0.8 s at 10.5.
    // While paused, its time stands still.
    [[nodiscard]] double elapsed(const Effect& e, double now) const {
        return e.playedBefore + (e.paused ? 0.0 : now - e.resumedAt);
    }

    // Forgets non-looping effects that have played out.
    void prune() {
        // With the default duration of 1.0, the effect with 0.8 s played stays, and at 10.8, with
        // 1.1 s played, it is removed. Looping effects stay until they are stopped or unloaded.
        const double now = engineTime();
        std::erase_if(effects, [&](const Effect& e) { return !e.loop && elapsed(e, now) >= effectDuration; });
    }

    // The pointer leads into the `effects` vector, so adding, erasing or pruning may invalidate
    // it. Because it prunes first, an effect that has played out gives nullptr.
    Effect* find(unsigned id) {
        prune();
        auto it = std::find_if(effects.begin(), effects.end(), [id](const Effect& e) { return e.id == id; });
        return it != effects.end() ? &*it : nullptr;
    }

    static void pause(Effect& e, double now) {
        // Pausing twice must not add the stretch since resumedAt a second time.
        if (e.paused) return;
        e.playedBefore = e.playedBefore + (now - e.resumedAt);
        e.paused = true;
    }

    static void resume(Effect& e, double now) {
        // Moving resumedAt for a running effect would lose the time it has played since then.
        if (!e.paused) return;
        e.paused = false;
        e.resumedAt = now;
    }
};

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (!g_instance) g_instance = new SimpleAudioEngine();
    return g_instance;
}

// Deleting the instance hands the clips back to the back-end and invalidates pointers and
// references obtained from it. A repeated call does nothing, and a later getInstance() starts with
// fresh state.
void SimpleAudioEngine::end() {
    delete g_instance;
    g_instance = nullptr;
}

SimpleAudioEngine::SimpleAudioEngine() : _impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
SimpleAudioEngine::~SimpleAudioEngine() = default;

// --- music ------------------------------------------------------------------------------------

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    Impl::Sound& s = _impl->sound(filePath);
    _impl->record("preloadBackgroundMusic", s.name);
    _impl->musicClip(s);
    // One music is loaded at a time; loading another stops the current one.
    if (&s != _impl->music) {
        // currentMusicClip() still refers to the old track here, so this has to come before
        // `music` is changed. Preloading the track that is already current leaves its state alone.
        if (_impl->currentMusicClip()) _impl->backend->stopMusic();
        _impl->music = &s;
        _impl->musicState = Impl::MusicState::Stopped;
    }
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    Impl::Sound& s = _impl->sound(filePath);
    _impl->record("playBackgroundMusic", s.name).loop = loop;
    AudioClip* clip = _impl->musicClip(s);
    if (_impl->backend) {
        if (clip) _impl->backend->playMusic(clip, loop);
        else _impl->backend->stopMusic();  // an unreadable track is heard as silence, not the last one
    }
    // The state becomes Playing even without a clip, so the game sees the same answers with or
    // without sound.
    _impl->music = &s;
    _impl->musicLoop = loop;
    _impl->musicState = Impl::MusicState::Playing;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    // Recorded first, because releasing the data below clears the name.
    _impl->record("stopBackgroundMusic", _impl->musicName()).releaseData = releaseData;
    if (_impl->currentMusicClip()) _impl->backend->stopMusic();
    _impl->musicState = Impl::MusicState::Stopped;
    // Without releaseData the track stays current, so it can still be rewound and
    // willPlayBackgroundMusic() remains true.
    if (releaseData && _impl->music) {
        _impl->dropMusicClip(*_impl->music);
        _impl->music = nullptr;
    }
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    _impl->record("pauseBackgroundMusic", _impl->musicName());
    // The call is recorded in any case, but only playing music can be paused; stopped music must
    // not become resumable.
    if (_impl->musicState != Impl::MusicState::Playing) return;
    _impl->musicState = Impl::MusicState::Paused;
    if (_impl->currentMusicClip()) _impl->backend->pauseMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    _impl->record("resumeBackgroundMusic", _impl->musicName());
    if (_impl->musicState != Impl::MusicState::Paused) return;
    _impl->musicState = Impl::MusicState::Playing;
    if (_impl->currentMusicClip()) _impl->backend->resumeMusic();
}

// Starts the current track from the beginning, even if it was stopped or paused, with the stored
// loop flag.
void SimpleAudioEngine::rewindBackgroundMusic() {
    _impl->record("rewindBackgroundMusic", _impl->musicName());
    if (!_impl->music) return;
    _impl->musicState = Impl::MusicState::Playing;
    if (AudioClip* clip = _impl->currentMusicClip()) _impl->backend->playMusic(clip, _impl->musicLoop);
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    _impl->record("willPlayBackgroundMusic", _impl->musicName());
    // True for a stopped or paused track as well; it only tells that one is current.
    return _impl->music != nullptr;
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    _impl->record("isBackgroundMusicPlaying", _impl->musicName());
    // The end of a track is noticed only when asked for here. Music without a clip has no end to
    // detect, so it counts as playing until it is paused, stopped or replaced.
    if (_impl->musicState == Impl::MusicState::Playing && !_impl->musicLoop && _impl->currentMusicClip() &&
        !_impl->backend->isMusicActive())
        _impl->musicState = Impl::MusicState::Stopped;
    return _impl->musicState == Impl::MusicState::Playing;
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    _impl->record("getBackgroundMusicVolume").volume = _impl->musicVolume;
    return _impl->musicVolume;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // The record keeps the value as passed, while the state and the back-end get the clamped one:
    // 1.5 is recorded as 1.5 and applied as 1.
    _impl->record("setBackgroundMusicVolume").volume = volume;
    _impl->musicVolume = clampVolume(volume);
    if (_impl->backend) _impl->backend->setMusicVolume(_impl->musicVolume);
}

// --- effects ----------------------------------------------------------------------------------

float SimpleAudioEngine::getEffectsVolume() {
    _impl->record("getEffectsVolume").volume = _impl->effectsVolume;
    return _impl->effectsVolume;
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    _impl->record("setEffectsVolume").volume = volume;
    _impl->effectsVolume = clampVolume(volume);
    if (_impl->backend) _impl->backend->setEffectsVolume(_impl->effectsVolume);
}

unsigned SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
    Impl::Sound& s = _impl->sound(filePath);
    // An id is handed out even when the effect stays silent, so later pause and stop calls work
    // the same way.
    const unsigned id = _impl->nextId++;
    if (_impl->nextId == 0) _impl->nextId = 1;  // wrapped: 0 stays reserved
    AudioCall& c = _impl->record("playEffect", s.name, id);
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    // The effect starts at the very time noted in the record, not at a second reading of the
    // clock.
    const double now = c.time;
    // A clip exists only when a back-end is set, so no separate check is needed. Pan and gain are
    // clamped for the back-end, while the record keeps them as passed.
    if (AudioClip* clip = _impl->effectClip(s))
        _impl->backend->playEffect(id, clip, loop, pitch, std::clamp(pan, -1.f, 1.f), clampVolume(gain));
    _impl->prune();
    Impl::Effect& e = _impl->effects.emplace_back();
    e.id = id;
    // Refers to the map key rather than to filePath, which need not outlive the call.
    e.path = s.name;
    e.loop = loop;
    e.resumedAt = now;
    return id;
}

void SimpleAudioEngine::pauseEffect(unsigned soundId) {
    Impl::Effect* e = _impl->find(soundId);
    _impl->record("pauseEffect", e ? e->path : std::string_view(), soundId);
    if (e) Impl::pause(*e, engineTime());
    // Told even when the effect is no longer listed: a file longer than the set duration may still
    // be sounding, and the back-end ignores ids it does not know.
    if (_impl->backend) _impl->backend->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    _impl->record("pauseAllEffects");
    _impl->prune();
    // One clock reading pauses all effects at the same moment.
    const double now = engineTime();
    for (auto& e : _impl->effects) Impl::pause(e, now);
    if (_impl->backend) _impl->backend->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(unsigned soundId) {
    Impl::Effect* e = _impl->find(soundId);
    _impl->record("resumeEffect", e ? e->path : std::string_view(), soundId);
    if (e) Impl::resume(*e, engineTime());
    if (_impl->backend) _impl->backend->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects() {
    _impl->record("resumeAllEffects");
    _impl->prune();
    const double now = engineTime();
    for (auto& e : _impl->effects) Impl::resume(e, now);
    if (_impl->backend) _impl->backend->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(unsigned soundId) {
    Impl::Effect* e = _impl->find(soundId);
    _impl->record("stopEffect", e ? e->path : std::string_view(), soundId);
    // The pointer's distance from the start of the vector gives the position to erase. It dangles
    // afterwards, so the path is recorded first.
    if (e) _impl->effects.erase(_impl->effects.begin() + (e - _impl->effects.data()));
    if (_impl->backend) _impl->backend->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects() {
    _impl->record("stopAllEffects");
    _impl->effects.clear();
    if (_impl->backend) _impl->backend->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    Impl::Sound& s = _impl->sound(filePath);
    _impl->record("preloadEffect", s.name);
    _impl->effectClip(s);
    // Set whether or not a clip could be loaded, so isEffectPreloaded() reports the request and
    // not its success.
    s.preloaded = true;
}

// Effects are matched by the address of their name, which is enough because each one views the key
// of its own entry.
void SimpleAudioEngine::unloadEffect(const char* filePath) {
    Impl::Sound& s = _impl->sound(filePath);
    _impl->record("unloadEffect", s.name);
    s.preloaded = false;
    // Unloading a sound stops its voices, as in the real engine, and forgets where it was found.
    std::erase_if(_impl->effects, [&](const Impl::Effect& e) { return e.path.data() == s.name.data(); });
    _impl->dropEffectClip(s);
    // The same file may be the current music, which still needs its clip and path. Otherwise the
    // path is cleared and the generation reset, so that the next use searches again.
    if (&s != _impl->music) {
        _impl->dropMusicClip(s);
        s.fullPath.clear();
        s.generation = 0;
    }
}

// --- output -----------------------------------------------------------------------------------

void SimpleAudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Clips go back to the back-end that loaded them before it is replaced; the new one loads its
    // own on demand.
    _impl->dropClips();
    _impl->backend = std::move(backend);
    if (!_impl->backend) return;
    // Volumes set earlier, even while there was no back-end, carry over to the new one.
    _impl->backend->setMusicVolume(_impl->musicVolume);
    _impl->backend->setEffectsVolume(_impl->effectsVolume);
}

AudioBackend* SimpleAudioEngine::getBackend() const { return _impl->backend.get(); }

// --- test hooks -------------------------------------------------------------------------------

void SimpleAudioEngine::setRecording(bool on) { _impl->recording = on; }

// This is the live list: later calls add to it and may move its elements. The overload below
// returns a copy.
const std::vector<AudioCall>& SimpleAudioEngine::getCalls() const { return _impl->calls; }

std::vector<AudioCall> SimpleAudioEngine::getCalls(const std::string& call) const {
    std::vector<AudioCall> out;
    for (const auto& c : _impl->calls)
        if (c.call == call) out.push_back(c);
    return out;
}

void SimpleAudioEngine::clearCalls() { _impl->calls.clear(); }

// Not recorded, so checking leaves the list of calls unchanged. An effect that has played out or
// is unknown gives false.
bool SimpleAudioEngine::isEffectPlaying(unsigned soundId) {
    const Impl::Effect* e = _impl->find(soundId);
    return e && !e->paused;
}

bool SimpleAudioEngine::isEffectPaused(unsigned soundId) {
    const Impl::Effect* e = _impl->find(soundId);
    return e && e->paused;
}

std::vector<unsigned> SimpleAudioEngine::playingEffects() {
    _impl->prune();
    std::vector<unsigned> ids;
    for (const auto& e : _impl->effects)
        if (!e.paused) ids.push_back(e.id);
    return ids;
}

std::string SimpleAudioEngine::getBackgroundMusicPath() const { return std::string(_impl->musicName()); }

bool SimpleAudioEngine::isBackgroundMusicPaused() const { return _impl->musicState == Impl::MusicState::Paused; }

bool SimpleAudioEngine::isEffectPreloaded(const std::string& filePath) const {
    // Looks the name up without creating an entry, unlike sound().
    auto it = _impl->sounds.find(filePath);
    return it != _impl->sounds.end() && it->second.preloaded;
}

// Also applies to effects already started, at the next prune. With 0, a non-looping effect is gone
// by the first query after it starts.
void SimpleAudioEngine::setEffectDuration(double seconds) { _impl->effectDuration = std::max(0.0, seconds); }

double SimpleAudioEngine::getEffectDuration() const { return _impl->effectDuration; }

}  // namespace eng
