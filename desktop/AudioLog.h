#pragma once
// --audio-log FILE: what the game asks the audio engine to do, so a script can check what is heard
// and when. One JSON object a line, written at the end of each frame and flushed:
//
//   {"frame": N, "call": "playEffect", "file": "SE_Hit.mp3", "args": {"id": 7, "loop": false, ...}}
//
// N is the frame during which the call was made (the launch's belong to frame 0). "call" is the
// audio engine's function; "file" is the sound it names or acts on, null when none. The queries,
// which change nothing that is heard, are left out. The game's stored sound and music switches
// (true means on) come as {"call": "soundSwitch", "file": null, "args": {"sound": B, "music": B}}
// at frame 0 and whenever they change, since a switched-off sound makes no call at all.
#include <cstdio>
#include <string>

namespace desktop {

class AudioLog {
public:
    AudioLog() = default;
    ~AudioLog();
    AudioLog(const AudioLog&) = delete;
    AudioLog& operator=(const AudioLog&) = delete;

    // Creates the file and switches the audio engine's record of calls on; without a path the
    // record is switched off, since nobody reads it. False with `error` when the file cannot be
    // made.
    bool open(const std::string& path, std::string& error);
    // Writes what was called since the last frame, as made during `frame`, and empties the record.
    void frameDone(long frame);
    // False with `error` when a line could not be written.
    bool finish(std::string& error);

private:
    std::string _path;
    std::FILE* _file = nullptr;
    std::string _lines;  // a frame's lines, the buffer reused from frame to frame
    int _switches = -1;  // the sound and music switches last written, as bits; -1: none yet
    int _writeError = 0;
};

}  // namespace desktop
