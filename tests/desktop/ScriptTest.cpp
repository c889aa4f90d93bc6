/*
 * Feeds small scripts to parseScript as text, and real files to loadScript, and checks the events,
 * quit frame and error text that come back. The parse helper gives each text the name journey.txt,
 * which BadScriptLine then expects at the start of the message. Bad lines are table-driven: one
 * row holds the text, the line at fault and a piece of the message. The file tests need the source
 * tree's desktop/scripts folder and a temporary directory.
 */
#include "desktop/Script.h"
#include "harness/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <fstream>

#include <filesystem>
#include <sstream>

namespace desktop {
namespace {

using Kind = ScriptEvent::Kind;

bool parse(const std::string& text, Script& script, std::string& error) {
    std::istringstream in(text);
    return parseScript(in, "journey.txt", script, error);
}

// The events come back sorted by frame, not in the order written: 5 and 6 follow 14 in the text
// but lead the result. The two events at frame 14 keep their written order, up before cancel, so
// the sort has to be stable.
TEST(Script, ReadsEveryKindOfLineInFrameOrder) {
    const std::string text =
        "# tap the start button\n"
        "\n"
        "10 down 160.5 240\n"
        "   12 move 161 -4 3   # off screen, second finger\n"
        "14 up 161 250\n"
        "14 cancel 0 0\n"
        "5 background\n"
        "6 foreground\n"
        "30 host videoAdCompleted 1\n"
        "31 host requestPermissionsResultExternalStorage false\n"
        "32 host windowSizeY\n"
        "90 quit\n"
        "40 quit\n";
    Script script;
    std::string error;
    ASSERT_TRUE(parse(text, script, error)) << error;
    // Thirteen lines less one comment and one blank leave eleven events.
    ASSERT_EQ(script.events.size(), 11u);

    std::vector<std::pair<long, Kind>> order;
    for (const auto& e : script.events) order.emplace_back(e.frame, e.kind);
    const std::vector<std::pair<long, Kind>> expected{
        {5, Kind::Background}, {6, Kind::Foreground}, {10, Kind::Down}, {12, Kind::Move}, {14, Kind::Up},
        {14, Kind::Cancel},    {30, Kind::Host},      {31, Kind::Host}, {32, Kind::Host}, {40, Kind::Quit},
        {90, Kind::Quit}};
    EXPECT_EQ(order, expected);

    const ScriptEvent& down = script.events[2];
    EXPECT_EQ(down.line, 3);
    EXPECT_FLOAT_EQ(down.x, 160.5f);
    EXPECT_FLOAT_EQ(down.y, 240.f);
    EXPECT_EQ(down.touchId, 0);
    EXPECT_EQ(script.events[3].touchId, 3);
    EXPECT_FLOAT_EQ(script.events[3].y, -4.f);
    EXPECT_EQ(script.events[6].method, "videoAdCompleted");
    EXPECT_EQ(script.events[6].arg, "1");
    // A host callback that takes no argument leaves arg empty.
    EXPECT_EQ(script.events[8].arg, "");
    // The earliest quit wins although 90 is written first, while lastFrame still covers the later
    // one.
    EXPECT_EQ(script.quitFrame, 40);
    EXPECT_EQ(script.lastFrame(), 90);
}

TEST(Script, EmptyScriptHasNoEventsAndNoQuit) {
    Script script;
    std::string error;
    ASSERT_TRUE(parse("# nothing\n\n   \n", script, error));
    EXPECT_TRUE(script.events.empty());
    EXPECT_FALSE(script.quitFrame);
}

struct BadLine {
    std::string text;
    int line;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and shows the script text of a failing case
// instead of raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class BadScriptLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadScriptLine, NamesTheFileAndLine) {
    Script script;
    std::string error;
    ASSERT_FALSE(parse(GetParam().text, script, error));
    // A search with rfind that may only match at position 0 tests for a prefix, so the first case
    // must start with "journey.txt:3: ".
    EXPECT_EQ(error.rfind("journey.txt:" + std::to_string(GetParam().line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // A failed parse hands over nothing, not even the good "1 quit" that comes before the bad line
    // in the first case.
    EXPECT_TRUE(script.events.empty());
}

// The two huge frames differ by one: 9223372036854775807 still fits a signed 64-bit integer and is
// refused by the range limit, while 9223372036854775808 does not fit and is reported as no frame
// number.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScriptLine,
    ::testing::Values(BadLine{"1 quit\n# fine\nten down 1 2\n", 3, "frame number"},
                      BadLine{"-1 quit\n", 1, "frame number"},
                      BadLine{"1.5 quit\n", 1, "frame number"},
                      BadLine{"9223372036854775807 down 10 10\n", 1, "past the last frame a script can name"},
                      BadLine{"1 quit\n1000000000000 quit\n", 2, "past the last frame a script can name"},
                      BadLine{"9223372036854775808 quit\n", 1, "frame number"},
                      BadLine{"7\n", 1, "event"},
                      BadLine{"1 jump 2 3\n", 1, "unknown event 'jump'"},
                      BadLine{"1 down 2\n", 1, "X Y"},
                      BadLine{"1 down 2 3 4 5\n", 1, "X Y"},
                      BadLine{"1 up two 3\n", 1, "numbers"},
                      BadLine{"1 move 1 nan\n", 1, "numbers"},
                      BadLine{"1 move 1 inf\n", 1, "numbers"},
                      BadLine{"1 cancel 1 2 -1\n", 1, "touch id"},
                      BadLine{"\n\n2 host\n", 3, "callback name"},
                      BadLine{"2 host videoAdDone 1\n", 1, "unknown host callback"},
                      BadLine{"2 host videoAdCompleted\n", 1, "0/1 or true/false"},
                      BadLine{"2 host videoAdCompleted 2\n", 1, "0/1 or true/false"},
                      BadLine{"2 host windowSizeX 1\n", 1, "takes no argument"},
                      BadLine{"2 quit now\n", 1, "takes no argument"},
                      BadLine{"2 background 1\n", 1, "takes no argument"}));

TEST(Script, ShippedSampleScriptsParse) {
    const std::filesystem::path dir = std::filesystem::path(BM_SOURCE_DIR) / "desktop" / "scripts";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        Script script;
        std::string error;
        EXPECT_TRUE(loadScript(entry.path().string(), script, error)) << error;
        EXPECT_TRUE(script.quitFrame) << entry.path() << " should end with quit";
        ++count;
    }
    // Without this an empty folder would pass, as the loop would check nothing.
    EXPECT_GT(count, 0);
}

TEST(Script, AFolderOrAnOversizedFileIsAnError) {
    eng::test::TempDir temp("bm_script");
    ASSERT_TRUE(temp.ok());
    const std::filesystem::path& dir = temp.path();
    const auto big = dir / "big.txt";
    { std::ofstream(big) << "0 quit\n"; }
    // The temporary stream has closed by now, so its text is on disk before the file grows to 5
    // MiB. The first line is a valid script, which leaves the size as the reason to refuse it.
    std::filesystem::resize_file(big, 5u << 20);
    Script script;
    std::string error;

    EXPECT_FALSE(loadScript(dir.string(), script, error));
    EXPECT_NE(error.find("not a file"), std::string::npos) << error;
    EXPECT_FALSE(loadScript(big.string(), script, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST(Script, MissingFileIsAnError) {
    Script script;
    std::string error;
    EXPECT_FALSE(loadScript("/nonexistent/journey.txt", script, error));
    EXPECT_NE(error.find("/nonexistent/journey.txt"), std::string::npos);
}

}  // namespace
}  // namespace desktop
