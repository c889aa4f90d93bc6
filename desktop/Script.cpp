/*
 * Turns script text into a list of events sorted by frame. loadScript vets the file and hands its
 * stream to parseScript, which splits each line into words and has parseLine check them and fill
 * in one event. The first bad line ends the parse: its message goes back with the line number, and
 * the script is left empty rather than half read.
 */
#include "desktop/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/HostNames.h"

namespace desktop {
namespace {

// The '#' cuts even inside a word: "5 quit#now" gives "5" and "quit". A blank or comment-only line
// gives an empty list, which parseScript skips, so parseLine can read t[0] unchecked.
std::vector<std::string> tokens(const std::string& line) {
    std::string text = line;
    if (const auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// Accepts the text only if the whole of it is a number that fits T. from_chars stops at the first
// character it cannot use, so for a long "12x" and "1.5" leave p short of the end and fail.
template <class T>
bool number(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && p == end;
}

struct Keyword {
    const char* word;
    ScriptEvent::Kind kind;
};
constexpr Keyword kKeywords[] = {
    {"down", ScriptEvent::Kind::Down},           {"move", ScriptEvent::Kind::Move},
    {"up", ScriptEvent::Kind::Up},               {"cancel", ScriptEvent::Kind::Cancel},
    {"background", ScriptEvent::Kind::Background}, {"foreground", ScriptEvent::Kind::Foreground},
    {"host", ScriptEvent::Kind::Host},           {"quit", ScriptEvent::Kind::Quit},
};

// Empty when the line parses into `event`, else what is wrong with it.
std::string parseLine(const std::vector<std::string>& t, ScriptEvent& event) {
    if (!number(t[0], event.frame) || event.frame < 0)
        return "'" + t[0] + "' is not a frame number (a whole number from 0)";
    // 1000000000000 is refused here; a number too big for a long has already failed above as not a
    // frame number.
    if (event.frame > kMaxScriptFrame)
        return "frame " + t[0] + " is past the last frame a script can name (" + std::to_string(kMaxScriptFrame) + ")";
    if (t.size() < 2) return "a frame number needs an event after it";
    const Keyword* keyword = nullptr;
    for (const auto& k : kKeywords) {
        if (t[1] == k.word) keyword = &k;
    }
    if (!keyword)
        return "unknown event '" + t[1] + "' (expected down, move, up, cancel, background, foreground, host, quit)";
    event.kind = keyword->kind;
    switch (event.kind) {
        case ScriptEvent::Kind::Down:
        case ScriptEvent::Kind::Move:
        case ScriptEvent::Kind::Up:
        case ScriptEvent::Kind::Cancel:
            // The count includes the frame and the keyword: "30 down 100 200 1" is five words.
            // With four, touchId keeps its default of 0.
            if (t.size() != 4 && t.size() != 5) return t[1] + " needs X Y and an optional touch id";
            // from_chars reads "inf" and "nan" as floats, hence the finite checks.
            if (!number(t[2], event.x) || !number(t[3], event.y) || !std::isfinite(event.x) || !std::isfinite(event.y))
                return t[1] + " needs numbers for X and Y, not '" + t[2] + " " + t[3] + "'";
            if (t.size() == 5 && (!number(t[4], event.touchId) || event.touchId < 0))
                return "'" + t[4] + "' is not a touch id (a whole number from 0)";
            return {};
        case ScriptEvent::Kind::Host: {
            if (t.size() < 3) return "host needs a callback name";
            const HostCallbackName* callback = findHostCallback(t[2]);
            if (!callback) {
                std::string known;
                for (const auto& c : kHostCallbacks) known += (known.empty() ? "" : ", ") + std::string(c.method);
                return "unknown host callback '" + t[2] + "' (known: " + known + ")";
            }
            event.method = t[2];
            if (callback->takesFlag) {
                if (t.size() != 4 || parseFlag(t[3]) < 0) return t[2] + " needs one argument, 0/1 or true/false";
                event.arg = t[3];
            } else if (t.size() != 3) {
                return t[2] + " takes no argument";
            }
            return {};
        }
        // Background, foreground and quit end up here: the frame, the word and nothing more.
        default:
            if (t.size() != 2) return t[1] + " takes no argument";
            return {};
    }
}

}  // namespace

bool parseScript(std::istream& in, const std::string& name, Script& script, std::string& error) {
    script = Script{};
    std::string line;
    // Counts blank and comment lines too, so the number in a message matches what an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        const auto t = tokens(line);
        if (t.empty()) continue;
        ScriptEvent event;
        event.line = number;
        if (std::string problem = parseLine(t, event); !problem.empty()) {
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, on the way out
            error = name + ":" + std::to_string(number) + ": " + problem;
            script = Script{};
            return false;
        }
        // Lines may come in any frame order, so the lowest frame is kept: "90 quit" followed by
        // "40 quit" leaves 40.
        if (event.kind == ScriptEvent::Kind::Quit && (!script.quitFrame || event.frame < *script.quitFrame))
            script.quitFrame = event.frame;
        script.events.push_back(std::move(event));
    }
    // A plain sort could put an up before the down written above it for the same frame.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

// A failure before parseScript is reached leaves `script` as the caller passed it.
bool loadScript(const std::string& path, Script& script, std::string& error) {
    std::error_code ec;
    // With the error code, a path that cannot be examined gives false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": cannot open the script (not a file)";
        return false;
    }
    // A session's worth of input is a few thousand lines; anything near the cap is not a script.
    constexpr std::uintmax_t kMaxScriptBytes = 4 << 20;
    // Exactly 4194304 bytes still passes. If the size cannot be read the check is skipped, and
    // opening the file decides.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxScriptBytes) {
        error = path + ": the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the script";
        return false;
    }
    return parseScript(in, path, script, error);
}

}  // namespace desktop
