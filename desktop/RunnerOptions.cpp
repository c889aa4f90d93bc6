/*
 * Turns the command line into a RunnerOptions or an exit code. CLI11 fills the plain fields
 * directly and runs the numeric checks while it parses; values with a form of their own, such as
 * WxH or FRAME:FILE, are taken as text and checked afterwards. Optional numbers land in locals
 * first and are copied only when given, so an absent option stays distinct from zero. The flag
 * parser also serves HostLink, so scripted callbacks and host answers accept the same spellings.
 */
#include "desktop/RunnerOptions.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdlib>
#include <ostream>
#include <type_traits>

#include "desktop/HostNames.h"

namespace desktop {

// The match is exact: "True", "yes" and empty text all give -1, so callers must test for a
// negative result, not for zero.
int parseFlag(std::string_view text) {
    if (text == "1" || text == "true") return 1;
    if (text == "0" || text == "false") return 0;
    return -1;
}

// Splits at the first x: "640x960" gives 640 and 960, while "640x960x2" leaves "960x2" as the
// second side and fails. width and height are written only when both sides pass, so a refusal
// leaves them as they were.
bool parseFrameSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](std::string_view s, int& v) {
        const auto* end = s.data() + s.size();
        auto [p, ec] = std::from_chars(s.data(), end, v);
        // from_chars stops at the first character that is not part of the number, so p == end is
        // what refuses "640px". A number too big for int comes back as an error code instead of
        // wrapping.
        return ec == std::errc{} && p == end && !s.empty() && s.front() != '-' && v >= 1 && v <= 16384;
    };
    int w = 0, h = 0;
    const std::string_view all(text);
    if (!side(all.substr(0, x), w) || !side(all.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

// The first colon ends the frame number, so the file name may hold more of them: "120:shots:a.png"
// is frame 120 and file "shots:a.png". `out` is untouched on failure.
bool parseScreenshot(const std::string& text, ScreenshotRequest& out) {
    const auto colon = text.find(':');
    // Neither half may be empty: ":a.png" and "5:" both stop here.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    long frame = 0;
    const char* begin = text.data();
    const auto [p, ec] = std::from_chars(begin, begin + colon, frame);
    // p must reach the colon, or "12a:f.png" would pass as frame 12.
    if (ec != std::errc{} || p != begin + colon || frame < 0) return false;
    out.frame = frame;
    out.file = text.substr(colon + 1);
    return true;
}

// Gives empty text when the entry is good, else the message to print. Only the first = splits, so
// a text answer may contain others: "getVardeluneVideoAdType=a=b" has the value "a=b".
std::string checkHostAnswer(const std::string& entry) {
    const auto eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) return "host answer '" + entry + "' is not NAME=VALUE";
    const std::string name = entry.substr(0, eq);
    const std::string value = entry.substr(eq + 1);
    const HostAnswerName* answer = findHostAnswer(name);
    if (!answer) {
        std::string known;
        // Built from the table itself, so a method added there shows up in this message.
        for (const auto& a : kHostAnswers) known += (known.empty() ? "" : ", ") + std::string(a.method);
        return "no host method answers '" + name + "' (known: " + known + ")";
    }
    // Only Boolean answers are held to a spelling; a String one takes any text, even none.
    if (answer->kind == AnswerKind::Boolean && parseFlag(value) < 0)
        return "host answer " + name + " needs true or false, not '" + value + "'";
    return {};
}

// Only works out the path and creates nothing. It also runs to build the --data-dir help text, so
// it is called even when that option is given.
std::string defaultDataDir() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the engine's own default does.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/brindlemarsh";
    // An empty HOME counts as unset. The last resort below is relative to the current directory.
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/brindlemarsh";
    return "brindlemarsh-data";
}

namespace {

// CLI11's own numeric checks answer a wrong value with the whole range of a double; this names
// what is wanted. Unsigned values refuse a sign rather than wrapping round.
template <class T>
CLI::Validator wholeNumberFromZero() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            T value{};
            const char* end = text.data() + text.size();
            // from_chars takes decimal digits only, and p == end makes them fill the whole text:
            // "60" passes, while "60s", "1.5" and "0x10" do not. A value beyond T's range gives an
            // error code, so the upper limit follows the type.
            const auto [p, ec] = std::from_chars(text.data(), end, value);
            bool ok = !text.empty() && ec == std::errc{} && p == end;
            // A signed T parses "-5" without complaint, so it needs this test; for an unsigned one
            // from_chars has already refused the minus.
            if constexpr (std::is_signed_v<T>) ok = ok && value >= 0;
            return ok ? std::string() : "needs a whole number from 0, not '" + text + "'";
        },
        "");
}

// The last second of the year 9999: any wall clock, and far from overflowing once the run's
// frames are added to it.
constexpr std::int64_t kMaxClockSeconds = 253'402'300'799;

CLI::Validator clockSeconds() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Stays 0 when nothing can be parsed or the number overflows, so such text passes
            // here. wholeNumberFromZero, set on the same option, is what refuses it; this check
            // judges only the upper bound.
            std::int64_t value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            // The limit itself is allowed: 253402300799 passes and 253402300800 does not.
            return value <= kMaxClockSeconds ? std::string()
                                             : "needs seconds from 0 to " + std::to_string(kMaxClockSeconds) +
                                                   " (the end of the year 9999), not '" + text + "'";
        },
        "");
}

}  // namespace

// Returns an exit code when the program should stop, and no value when the run may go on. A
// refusal can leave `options` partly filled, so it is complete only when no value comes back.
std::optional<int> parseRunnerOptions(int argc, const char* const* argv, RunnerOptions& options, std::ostream& out,
                                      std::ostream& err) {
    CLI::App app{
        "Runs the game in a window when there is a display, else headless, at a fixed 1/60 s frame step, fed by an "
        "optional script."};
    app.footer(
        "Script lines (FRAME = the frame before whose update the line takes effect; # comments):\n"
        "  FRAME down|move|up|cancel X Y [ID]   a touch at design points, origin bottom-left\n"
        "  FRAME background | foreground        the application's lifecycle handlers\n"
        "  FRAME host METHOD [ARG]              a host callback from a host thread, e.g. videoAdCompleted 1\n"
        "  FRAME quit                           stop before that frame's update");

    long frames = 0;
    auto* framesOpt = app.add_option("--frames", frames,
                                     "Frames to run (default: until the script's quit, else in a window until it "
                                     "is closed, headless 600)")
                          ->check(wholeNumberFromZero<long>())
                          ->type_name("N");
    // The default goes through the same parseFrameSize call as a given size, so it must stay in
    // WxH form.
    std::string frameSize = "640x960";
    app.add_option("--frame-size", frameSize, "Frame size in pixels")->type_name("WxH")->capture_default_str();
    // A list option in CLI11 goes on taking the words that follow it; allow_extra_args(false) ties
    // one value to each use, so a second root needs a second --resources.
    app.add_option("--resources", options.resourceDirs,
                   "A resource root (repeatable; the first that has a file wins, the shipped Resources/ last)")
        ->type_name("DIR")
        ->allow_extra_args(false);
    // The option pointers kept for the paths let the code after parsing tell one left out from one
    // given an empty name.
    auto* dataDirOpt =
        app.add_option("--data-dir", options.dataDir, "The writable directory (default: " + defaultDataDir() + ")")
            ->type_name("DIR");
    std::uint64_t seed = 0;
    auto* seedOpt = app.add_option("--seed", seed, "Seed for every random draw (default: from the clock)")
                        ->check(wholeNumberFromZero<std::uint64_t>())
                        ->type_name("N");
    std::int64_t clockStart = 0;
    auto* clockOpt =
        app.add_option("--clock", clockStart,
                       "Wall clock at launch in seconds since 1970, then 1 s per 60 frames (default: the system clock)")
            ->check(wholeNumberFromZero<std::int64_t>())
            ->check(clockSeconds())
            ->type_name("SECONDS");
    auto* hostLogOpt =
        app.add_option("--host-log", options.hostLog, "Write every call the host receives to FILE, one JSON line each")
            ->type_name("FILE");
    auto* audioLogOpt =
        app.add_option("--audio-log", options.audioLog,
                       "Write every audio call the game makes (and its sound switches) to FILE, one JSON line each")
            ->type_name("FILE");
    app.add_option("--host-answer", options.hostAnswers,
                   "What a host method answers (repeatable), e.g. isEnableShowVideoAdStir=true")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_flag("--no-jvm", options.noJvm, "Run without the JVM: every host call takes its fallback");
    app.add_flag("--check-jni", options.checkJni, "Start the JVM with -Xcheck:jni");
    auto* classPathOpt =
        app.add_option("--host-classpath", options.hostClassPath, "Class path of the host stand-in (default: the built jar)")
            ->type_name("PATH");
    auto* scriptOpt = app.add_option("--script", options.scriptPath, "Script of inputs and events")->type_name("FILE");
    auto* dumpOpt =
        app.add_option("--dump", options.dumpPath, "Write the running scene and the settings to FILE as JSON at exit")
            ->type_name("FILE");
    app.add_flag("--quiet", options.quiet, "No engine log on stderr");
    app.add_flag("--headless", options.headless,
                 "No window even with a display: no sound, frames as fast as they go");
    app.add_flag("--mute", options.mute, "No sound in a window");
    app.add_flag("--unpaced", options.unpaced,
                 "In a window, each frame as soon as the last is shown rather than 60 a second (tests, benchmarks)");
    std::vector<std::string> screenshots;
    app.add_option("--screenshot", screenshots,
                   "Write frame FRAME (from 0), once drawn, as a PNG of the frame size (repeatable)")
        ->type_name("FRAME:FILE")
        ->allow_extra_args(false);
    app.add_flag("--stats", options.stats,
                 "At exit, print per frame the draw calls, quads, texture uploads and update and draw times");

    try {
        // Throws for --help as well as for errors, so nothing below runs unless the checks
        // attached above have passed.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help comes here too, with code 0; every real error exits with 2.
        return app.exit(e, out, err) == 0 ? 0 : 2;
    }
    // An empty name would silently mean the default (the player's own data) or nothing at all.
    for (const auto* given : {dataDirOpt, hostLogOpt, audioLogOpt, classPathOpt, scriptOpt, dumpOpt}) {
        // Leaving the option out is fine; only one that was given with an empty name is refused.
        if (given->count() > 0 && given->as<std::string>().empty()) {
            err << "brindlemarsh: " << given->get_name() << ": needs a " << given->get_type_name()
                << ", not an empty name\n";
            return 2;
        }
    }
    if (!parseFrameSize(frameSize, options.frameWidth, options.frameHeight)) {
        err << "brindlemarsh: --frame-size needs WxH with sides 1 to 16384, not '" << frameSize << "'\n";
        return 2;
    }
    // This only vets the entries. They stay in `options` as NAME=VALUE text, the form in which
    // HostLink::configure hands them to the JVM.
    for (const auto& entry : options.hostAnswers) {
        if (const std::string problem = checkHostAnswer(entry); !problem.empty()) {
            err << "brindlemarsh: --host-answer: " << problem << "\n";
            return 2;
        }
    }
    for (const auto& entry : screenshots) {
        ScreenshotRequest request;
        if (!parseScreenshot(entry, request)) {
            err << "brindlemarsh: --screenshot needs FRAME:FILE with FRAME a whole number from 0, not '" << entry
                << "'\n";
            return 2;
        }
        // Command line order is kept and repeats are not dropped, so one frame can be asked for
        // under two file names.
        options.screenshots.push_back(request);
    }
    // "--frames 0" is a real request for no frames, while leaving it out lets the runner choose,
    // for example 600 when headless without a script. In the same way "--seed 0" and "--clock 0"
    // are values of their own, not the system clock.
    if (framesOpt->count() > 0) options.frames = frames;
    if (seedOpt->count() > 0) options.seed = seed;
    if (clockOpt->count() > 0) options.clockStart = clockStart;
    return std::nullopt;
}

}  // namespace desktop
