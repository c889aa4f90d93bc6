#pragma once
// The runner's command line.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// --screenshot FRAME:FILE
struct ScreenshotRequest {
    long frame = 0;
    std::string file;
};

struct RunnerOptions {
    std::optional<long> frames;
    int frameWidth = 640;
    int frameHeight = 960;
    std::vector<std::string> resourceDirs;  // searched first to last, before the shipped Resources/
    std::string dataDir;                    // empty: the per-user default
    std::optional<std::uint64_t> seed;
    std::optional<std::int64_t> clockStart;  // wall-clock seconds at launch; unset: the system clock
    std::string hostLog;
    std::string audioLog;                   // empty: none
    std::vector<std::string> hostAnswers;   // NAME=VALUE, already checked
    bool noJvm = false;
    bool checkJni = false;
    std::string hostClassPath;              // empty: the jar built with the runner
    std::string scriptPath;
    std::string dumpPath;
    bool quiet = false;
    bool headless = false;  // no window even when there is a display
    bool mute = false;      // no sound in a window
    bool unpaced = false;   // in a window, frames as fast as they go rather than 60 a second
    std::vector<ScreenshotRequest> screenshots;  // in the order given
    bool stats = false;                          // print the drawing and timing figures at exit
};

// Parses argv into `options`. Returns nullopt to run, or the exit code to leave with (0 after
// --help, 2 after a bad option, with its message written to `err`).
std::optional<int> parseRunnerOptions(int argc, const char* const* argv, RunnerOptions& options, std::ostream& out,
                                      std::ostream& err);

// "WxH" with both sides in 1..16384.
bool parseFrameSize(const std::string& text, int& width, int& height);

// "FRAME:FILE" with FRAME a whole number from 0 and a file name.
bool parseScreenshot(const std::string& text, ScreenshotRequest& out);

// An empty string when NAME=VALUE names a host answer and VALUE suits it, else what is wrong.
std::string checkHostAnswer(const std::string& entry);

// $XDG_DATA_HOME/brindlemarsh when that is absolute, else ~/.local/share/brindlemarsh, else
// ./brindlemarsh-data.
std::string defaultDataDir();

}  // namespace desktop
