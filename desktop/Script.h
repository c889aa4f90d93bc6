#pragma once
// The runner's script: one event per line, each taking effect before a given frame's update.
//
//   FRAME down|move|up|cancel X Y [ID]   touch at design points (origin bottom-left), id 0 by default
//   FRAME background | foreground        lifecycle handlers
//   FRAME host METHOD [ARG]              host callback, delivered from a host thread
//   FRAME quit
//
// Blank lines and '#' comments (whole line or trailing) are allowed.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// The last frame a line can name: about 500 years at 60 frames a second, far past any session and
// far from overflowing the frame arithmetic.
constexpr long kMaxScriptFrame = 999'999'999'999;

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Cancel, Background, Foreground, Host, Quit };
    int line = 0;
    long frame = 0;
    Kind kind = Kind::Quit;
    float x = 0.f;
    float y = 0.f;
    int touchId = 0;
    std::string method;  // host callback
    std::string arg;     // its flag as written, empty when it takes none
};

struct Script {
    // Ordered by frame; lines for the same frame keep their file order.
    std::vector<ScriptEvent> events;
    // The first quit's frame.
    std::optional<long> quitFrame;
    [[nodiscard]] long lastFrame() const { return events.empty() ? 0 : events.back().frame; }
};

// On failure returns false with `error` as "NAME:LINE: what is wrong".
bool parseScript(std::istream& in, const std::string& name, Script& script, std::string& error);
bool loadScript(const std::string& path, Script& script, std::string& error);

}  // namespace desktop
