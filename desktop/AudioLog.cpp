/*
 * Turns the audio engine's recorded calls into JSON lines, one batch for each frame. Opening with
 * a path starts the recording; after that frameDone writes the stored switches if they changed,
 * then the recorded calls that the table lists, and empties the record. A write error does not
 * interrupt the frames: the first one is kept and reported by finish, which also closes the file.
 */
#include "desktop/AudioLog.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "desktop/Dump.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/storage/UserDefault.h"

namespace desktop {
namespace {

// What each call's line carries besides its file.
enum Arg : unsigned { kId = 1, kLoop = 2, kEffect = 4, kVolume = 8, kRelease = 16 };

struct CallArgs {
    std::string_view call;
    unsigned args;
};

// A call that is not in this table gets no line. The bits pick the keys under "args": playEffect
// has kId | kLoop | kEffect, 1 + 2 + 4 = 7, so it carries id, loop, pitch, pan and gain.
constexpr CallArgs kLogged[] = {
    {"preloadBackgroundMusic", 0},   {"playBackgroundMusic", kLoop},   {"stopBackgroundMusic", kRelease},
    {"pauseBackgroundMusic", 0},     {"resumeBackgroundMusic", 0},     {"rewindBackgroundMusic", 0},
    {"setBackgroundMusicVolume", kVolume}, {"setEffectsVolume", kVolume},
    {"playEffect", kId | kLoop | kEffect}, {"pauseEffect", kId},       {"resumeEffect", kId},
    {"stopEffect", kId},             {"pauseAllEffects", 0},           {"resumeAllEffects", 0},
    {"stopAllEffects", 0},           {"preloadEffect", 0},             {"unloadEffect", 0},
};

const CallArgs* logged(std::string_view call) {
    for (const auto& c : kLogged)
        if (c.call == call) return &c;
    return nullptr;
}

// The game's stored switches, "sound_state" and "music_state", true meaning off.
int storedSwitches() {
    // The store says off, the result says on: bit 1 is sound, bit 2 is music. With sound_state
    // true and music_state unset this is 0 | 2 = 2, music only.
    auto* store = eng::UserDefault::getInstance();
    return (store->getBoolForKey("sound_state", false) ? 0 : 1) | (store->getBoolForKey("music_state", false) ? 0 : 2);
}

using Json = nlohmann::ordered_json;

// ordered_json keeps the keys in the order written here; plain nlohmann::json would sort them.
Json line(long frame, std::string_view call, std::string_view file, Json args) {
    return {{"frame", frame}, {"call", call}, {"file", file.empty() ? Json(nullptr) : Json(file)}, {"args", std::move(args)}};
}

}  // namespace

AudioLog::~AudioLog() {
    if (_file) std::fclose(_file);
}

bool AudioLog::open(const std::string& path, std::string& error) {
    eng::SimpleAudioEngine::getInstance()->setRecording(!path.empty());
    if (path.empty()) return true;
    _path = path;
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = "cannot create the audio log " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

void AudioLog::frameDone(long frame) {
    if (!_file) return;
    auto* audio = eng::SimpleAudioEngine::getInstance();
    _lines.clear();
    // The value is 0 to 3, so the initial -1 differs from it and the first logged frame states the
    // switches.
    if (const int switches = storedSwitches(); switches != _switches) {
        _switches = switches;
        _lines += line(frame, "soundSwitch", {}, {{"sound", (switches & 1) != 0}, {"music", (switches & 2) != 0}})
                      .dump(-1, ' ', false, Json::error_handler_t::replace);
        _lines += '\n';
    }
    for (const eng::AudioCall& c : audio->getCalls()) {
        const CallArgs* kind = logged(c.call);
        if (!kind) continue;
        Json args = Json::object();
        if (kind->args & kId) args["id"] = c.id;
        if (kind->args & kLoop) args["loop"] = c.loop;
        if (kind->args & kEffect) {
            args["pitch"] = jsonFloat(c.pitch);
            args["pan"] = jsonFloat(c.pan);
            args["gain"] = jsonFloat(c.gain);
        }
        if (kind->args & kVolume) args["volume"] = jsonFloat(c.volume);
        if (kind->args & kRelease) args["releaseData"] = c.releaseData;
        _lines += line(frame, c.call, c.path, std::move(args)).dump(-1, ' ', false, Json::error_handler_t::replace);
        _lines += '\n';
    }
    audio->clearCalls();
    if (_lines.empty()) return;
    // One write and flush for the whole frame, so a script following the file gets its lines at
    // once. EIO stands in when errno says nothing.
    if ((std::fwrite(_lines.data(), 1, _lines.size(), _file) != _lines.size() || std::fflush(_file) != 0) &&
        !_writeError)
        _writeError = errno ? errno : EIO;
}

bool AudioLog::finish(std::string& error) {
    if (!_file) return true;
    if (std::fclose(_file) != 0 && !_writeError) _writeError = errno ? errno : EIO;
    // Cleared whatever fclose returned, as the stream is gone either way; the destructor then does
    // not close it twice.
    _file = nullptr;
    if (!_writeError) return true;
    error = "writing the audio log " + _path + " failed (" + std::strerror(_writeError) + ")";
    return false;
}

}  // namespace desktop
