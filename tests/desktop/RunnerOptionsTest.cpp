/*
 * Checks how the runner reads its command line, picks its default data folder and parses a frame
 * size. The option tests go through parse, which builds an argument array, calls the parser and
 * captures both output streams. An empty exit code means that the run should go on, while a value
 * means stop with that code: 0 after help, 2 after a bad option. Refused arguments and data
 * folders are tables of cases, so a new one usually needs just a row.
 */
#include "desktop/RunnerOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace desktop {
namespace {

// All that one call of the parser gives back. `code` is an optional so that "go on and run"
// (empty) differs from "stop with success" (0).
struct Parsed {
    std::optional<int> code;
    RunnerOptions options;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<std::string> args) {
    // The parser is given a program name in front, as main would be, so the tests list only the
    // real arguments.
    args.insert(args.begin(), "brindlemarsh");
    std::vector<const char*> argv;
    argv.reserve(args.size());
    // The pointers lead into `args`, which stays unchanged during the call. No null pointer closes
    // the array, so the parser must go by the count.
    for (const auto& a : args) argv.push_back(a.c_str());
    Parsed p;
    std::ostringstream out, err;
    p.code = parseRunnerOptions(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(RunnerOptions, DefaultsWithNoArguments) {
    const Parsed p = parse({});
    // Without an exit code the options are valid and can be examined; the checks below would mean
    // little after a refusal.
    ASSERT_FALSE(p.code);
    EXPECT_FALSE(p.options.frames);
    EXPECT_EQ(p.options.frameWidth, 640);
    EXPECT_EQ(p.options.frameHeight, 960);
    EXPECT_FALSE(p.options.seed);
    EXPECT_FALSE(p.options.clockStart);
    EXPECT_FALSE(p.options.noJvm);
    EXPECT_TRUE(p.options.resourceDirs.empty());
}

TEST(RunnerOptions, EveryOptionIsRead) {
    const Parsed p = parse({"--frames", "90", "--frame-size", "768x1024", "--resources", "mods", "--resources", "more",
                            "--data-dir", "/tmp/d", "--seed", "18446744073709551615", "--clock", "1378652400", "--host-log", "h.jsonl",
                            "--host-answer", "isEnableShowVideoAdStir=true", "--host-answer",
                            "getVardeluneVideoAdType=S", "--no-jvm", "--script", "s.txt", "--dump", "d.json"});
    ASSERT_FALSE(p.code) << p.err;
    EXPECT_EQ(p.options.frames, 90);
    EXPECT_EQ(p.options.frameWidth, 768);
    EXPECT_EQ(p.options.frameHeight, 1024);
    // A repeated option adds to the list, in the order given, where replacing would leave only
    // "more".
    EXPECT_EQ(p.options.resourceDirs, (std::vector<std::string>{"mods", "more"}));
    EXPECT_EQ(p.options.dataDir, "/tmp/d");
    // This is 2^64 - 1, the largest unsigned 64-bit value. Reading it through a signed integer or
    // a double would not preserve it.
    EXPECT_EQ(p.options.seed, 18446744073709551615ull);
    EXPECT_EQ(p.options.clockStart, 1378652400);
    EXPECT_EQ(p.options.hostLog, "h.jsonl");
    EXPECT_EQ(p.options.hostAnswers,
              (std::vector<std::string>{"isEnableShowVideoAdStir=true", "getVardeluneVideoAdType=S"}));
    EXPECT_TRUE(p.options.noJvm);
    EXPECT_EQ(p.options.scriptPath, "s.txt");
    EXPECT_EQ(p.options.dumpPath, "d.json");
}

TEST(RunnerOptions, HelpListsEveryOptionAndExitsZero) {
    const Parsed p = parse({"--help"});
    // An empty optional is not equal to 0, so this also fails if the parser would go on to run the
    // game.
    ASSERT_EQ(p.code, 0);
    for (const char* name : {"--frames", "--frame-size", "--resources", "--data-dir", "--seed", "--clock", "--host-log",
                             "--host-answer", "--no-jvm", "--check-jni", "--host-classpath", "--script", "--dump", "--quiet",
                             "--audio-log"})
        EXPECT_NE(p.out.find(name), std::string::npos) << name;
}

// One command line that must be refused. The message need only occur somewhere in the error text,
// so a row can give just the option's name or the whole wording.
struct BadCase {
    std::vector<std::string> args;
    const char* message;  // expected in the error text
};

// GoogleTest finds this by the type's namespace and prints the arguments when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << a << ' ';
}

class BadOption : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOption, GivesAnErrorAndANonZeroExit) {
    const Parsed p = parse(GetParam().args);
    // Stops here if the arguments were accepted, as the next line reads the value of the optional.
    ASSERT_TRUE(p.code);
    EXPECT_EQ(*p.code, 2);
    EXPECT_NE(p.err.find(GetParam().message), std::string::npos) << p.err;
}

// The rows cover both sides of a value: text that is no number, and numbers out of range.
// 99999999999999999999 does not fit in 64 bits, and 253402300800 is one past the latest clock
// named in the message. "640x960x2" shows that text after a valid size is refused, and
// "--resources a b" that a stray word is not taken as a second folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOption,
    ::testing::Values(BadCase{{"--frame-size", "640"}, "--frame-size"},
                      BadCase{{"--frame-size", "0x960"}, "--frame-size"},
                      BadCase{{"--frame-size", "640x-960"}, "--frame-size"},
                      BadCase{{"--frame-size", "640x960x2"}, "--frame-size"},
                      BadCase{{"--frames", "-1"}, "--frames: needs a whole number from 0, not '-1'"},
                      BadCase{{"--frames", "ten"}, "--frames: needs a whole number from 0, not 'ten'"},
                      BadCase{{"--frames", "1.5"}, "--frames: needs a whole number from 0"},
                      BadCase{{"--frames", "99999999999999999999"}, "--frames: needs a whole number from 0"},
                      BadCase{{"--seed", "x"}, "--seed: needs a whole number from 0, not 'x'"},
                      BadCase{{"--seed", "-1"}, "--seed: needs a whole number from 0, not '-1'"},
                      BadCase{{"--clock", "-5"}, "--clock: needs a whole number from 0, not '-5'"},
                      // Far enough that the frames added to it would overflow.
                      BadCase{{"--clock", "9223372036854775807"}, "--clock: needs seconds from 0 to 253402300799"},
                      BadCase{{"--clock", "253402300800"}, "--clock: needs seconds from 0 to 253402300799"},
                      // An empty name would mean the player's own data, or silently nothing.
                      BadCase{{"--data-dir", ""}, "--data-dir: needs a DIR, not an empty name"},
                      BadCase{{"--script", ""}, "--script: needs a FILE, not an empty name"},
                      BadCase{{"--dump", ""}, "--dump: needs a FILE, not an empty name"},
                      BadCase{{"--host-log", ""}, "--host-log: needs a FILE, not an empty name"},
                      BadCase{{"--host-classpath", ""}, "--host-classpath: needs a PATH, not an empty name"},
                      BadCase{{"--host-answer", "noSuchMethod=true"}, "noSuchMethod"},
                      BadCase{{"--host-answer", "getIsConnected=maybe"}, "getIsConnected"},
                      BadCase{{"--host-answer", "getIsConnected"}, "NAME=VALUE"},
                      BadCase{{"--resources", "a", "b"}, "b"},
                      BadCase{{"--bogus"}, "--bogus"}));

// One environment and the folder it should lead to. `name` becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct DataDirCase {
    const char* name;
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
};

class DefaultDataDir : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DefaultDataDir, IsAPerUserFolder) {
    const DataDirCase& c = GetParam();
    // The environment belongs to the whole process and keeps its values after the test. Each case
    // therefore sets or clears both variables itself and does not depend on which case ran before.
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
    else unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(defaultDataDir(), c.expected);
}

// An absolute XDG_DATA_HOME gets "/brindlemarsh" added, so "/x/data" gives "/x/data/brindlemarsh".
// When it is unset, empty or relative, the folder is found under HOME instead: "/home/p" gives
// "/home/p/.local/share/brindlemarsh".
INSTANTIATE_TEST_SUITE_P(
    Environments, DefaultDataDir,
    ::testing::Values(DataDirCase{"Xdg", "/x/data", "/home/p", "/x/data/brindlemarsh"},
                      DataDirCase{"NoXdg", nullptr, "/home/p", "/home/p/.local/share/brindlemarsh"},
                      DataDirCase{"EmptyXdg", "", "/home/p", "/home/p/.local/share/brindlemarsh"},
                      // The XDG base-directory rules say a relative one is ignored.
                      DataDirCase{"RelativeXdg", "rel/data", "/home/p", "/home/p/.local/share/brindlemarsh"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FrameSize, AcceptsOnlyPositiveWholeSides) {
    // Starting values that differ from the parsed size, so the checks below show that both sides
    // were written.
    int w = 1, h = 1;
    EXPECT_TRUE(parseFrameSize("1080x1920", w, h));
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 1920);
    // Each string is close to a valid size: a side missing, a capital X, a space at either end, a
    // plus sign that common number parsers would accept, and a side of 16385, which is too large.
    for (const char* bad : {"", "x", "640x", "x960", "640X960", " 640x960", "640x960 ", "+640x960", "16385x10"})
        EXPECT_FALSE(parseFrameSize(bad, w, h)) << bad;
    EXPECT_EQ(w, 1080);  // untouched by failures
}

}  // namespace
}  // namespace desktop
