// The seams tests lean on: they must repeat when seeded, follow a script when replaced, and the
// 48-bit generator must be the C library's own stream.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <ctime>
#include <deque>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/System.h"

namespace eng::sys {
namespace {

// The replaced generators, the fake clock, the recorded log lines and the recorded message boxes
// live outside the fixture, so TearDown puts them back even when an assertion ends a test early.
// It also drops lambdas that hold references to a test's local variables, which are gone once the
// body returns.
class SeamsTest : public ::testing::Test {
protected:
    void SetUp() override { setLogToStderr(false); }
    void TearDown() override {
        resetRandom();
        resetClock();
        clearPlatformLog();
        clearMessageBoxes();
        setLogToStderr(true);
    }
};

// Takes one value from each generator per round, so n = 64 gives 128 numbers and a single vector
// comparison covers both streams.
std::vector<std::uint64_t> drawBoth(int n) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(arc4random());
        out.push_back(static_cast<std::uint64_t>(lrand48()));
    }
    return out;
}

TEST_F(SeamsTest, SeedFixesBothStreams) {
    seedRandom(42);
    const auto first = drawBoth(64);
    seedRandom(42);
    EXPECT_EQ(drawBoth(64), first);
    seedRandom(43);
    const auto other = drawBoth(64);
    EXPECT_NE(other, first);
    // Neither stream may be stuck (a bad seed expansion gives zeros).
    int zeros = 0;
    // v == 0 adds 0 or 1. A chance zero among 128 wide draws is very rare, so fewer than 4 is a
    // loose limit that a stuck stream, with 64 zeros, still breaks.
    for (auto v : first) zeros += v == 0;
    EXPECT_LT(zeros, 4);
}

// Inside this namespace the plain name picks the engine's function and the leading :: picks the C
// library's. The unseeded comparison comes first because srand48 moves both generators off their
// default state.
TEST_F(SeamsTest, Lrand48FollowsTheCLibraryStream) {
    // Never seeded: both start from the same default state.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(lrand48(), ::lrand48()) << "default stream, draw " << i;
    // srand48 uses the low 32 bits of its seed. The negative, the largest and the 37-bit seed
    // therefore check that the engine cuts the seed down the same way.
    for (long seed : {0L, 1L, -1L, 20131009L, LONG_MAX, 0x1234567890L}) {
        srand48(seed);
        ::srand48(seed);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(lrand48(), ::lrand48()) << "seed " << seed << ", draw " << i;
    }
}

TEST_F(SeamsTest, ReplacedGeneratorsFollowTheScriptAndEmptyRestoresTheBuiltIn) {
    seedRandom(7);
    const std::uint32_t expectedArc = arc4random();
    const long expectedLrand = lrand48();
    // Rewinds both streams, so the two values just drawn are again the next ones due once the
    // scripts are taken away.
    seedRandom(7);

    std::deque<std::uint32_t> arcScript{5, 0xFFFFFFFFu};
    std::deque<long> lrandScript{1, 2, 3};
    // The lambda calls front() without a check, so a script must hold at least as many values as
    // the test draws.
    setArc4Random([&] { auto v = arcScript.front(); arcScript.pop_front(); return v; });
    setLrand48([&] { auto v = lrandScript.front(); lrandScript.pop_front(); return v; });
    EXPECT_EQ(arc4random(), 5u);
    EXPECT_EQ(arc4random(), 0xFFFFFFFFu);
    EXPECT_EQ(lrand48(), 1);
    EXPECT_EQ(lrand48(), 2);
    EXPECT_EQ(lrand48(), 3);

    // The scripted draws did not advance the built-in streams.
    setArc4Random(nullptr);
    setLrand48(nullptr);
    EXPECT_EQ(arc4random(), expectedArc);
    EXPECT_EQ(lrand48(), expectedLrand);
}

TEST_F(SeamsTest, UniformDrawRejectsTheBiasedLowRange) {
    // For n = 3, 2^32 mod 3 = 1: the draw 0 would favour result 0 and must be drawn again.
    std::deque<std::uint32_t> script{0, 5};
    setArc4Random([&] { auto v = script.front(); script.pop_front(); return v; });
    // The rejected 0 and the accepted 5 are both used up, and 5 mod 3 is 2. The empty script
    // proves that exactly two draws were made.
    EXPECT_EQ(arc4random_uniform(3), 2u);
    EXPECT_TRUE(script.empty());

    // For n = 2^31 + 1 the threshold is 2^31 - 1: everything below is rejected.
    script = {0x7FFFFFFEu, 0x80000000u};
    // 0x7FFFFFFE lies one below the threshold and is dropped; 0x80000000 is kept and, being below
    // n, comes back unchanged. The generator holds the script by reference, so refilling it was
    // enough.
    EXPECT_EQ(arc4random_uniform(0x80000001u), 0x80000000u % 0x80000001u);
    EXPECT_TRUE(script.empty());
}

TEST_F(SeamsTest, UniformDrawStaysBelowItsBound) {
    seedRandom(99);
    for (std::uint32_t bound : {0u, 1u, 2u, 3u, 50u, 101u, 0x80000001u, 0xFFFFFFFFu}) {
        for (int i = 0; i < 200; ++i) {
            const std::uint32_t r = arc4random_uniform(bound);
            // No value lies below 0, so bounds 0 and 1 are both expected to give 0 and the
            // less-than check starts at 2.
            if (bound < 2)
                ASSERT_EQ(r, 0u) << bound;
            else
                ASSERT_LT(r, bound);
        }
    }
    // Every residue of a small bound shows up.
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 500; ++i) ++seen[arc4random_uniform(5)];
    for (int count : seen) EXPECT_GT(count, 0);
}

TEST_F(SeamsTest, ClockCanBeReplacedAndRestored) {
    std::int64_t fake = 1378684800;  // 9 Sep 2013 00:00 UTC
    // Captured by reference, so adding to fake moves the engine's clock without setting it again.
    setClock([&] { return fake; });
    EXPECT_EQ(timeNow(), 1378684800);
    fake += 10800;
    EXPECT_EQ(timeNow(), 1378684800 + 10800);

    resetClock();
    const std::int64_t system = static_cast<std::int64_t>(std::time(nullptr));
    // The two clocks are read one after the other, so a few seconds of difference are allowed.
    EXPECT_LE(std::llabs(timeNow() - system), 5);
}

TEST_F(SeamsTest, PlatformLogRecordsLinesAndForwardsThemToTheEngineLog) {
    LogCapture logs;
    platformLog(LOG_DEBUG, "main", "---- ON TIME %d", 10800);
    platformLog(LOG_ERROR, "NativeInterface", "%s", "ネイティブ呼び出し");
    const std::string longText(5000, 'x');
    platformLog(LOG_INFO, "main", "%s", longText.c_str());

    const auto lines = platformLogLines();
    ASSERT_EQ(lines.size(), 3u);
    // 3 and 6 are the numbers Android gives to its debug and error priorities.
    EXPECT_EQ(lines[0].priority, 3);
    EXPECT_EQ(lines[0].tag, "main");
    EXPECT_EQ(lines[0].text, "---- ON TIME 10800");
    EXPECT_EQ(lines[1].priority, 6);
    EXPECT_EQ(lines[1].text, "ネイティブ呼び出し");
    EXPECT_EQ(lines[2].text, longText);  // the record is never cut short
    EXPECT_TRUE(logs.contains("[main] ---- ON TIME 10800"));
    EXPECT_TRUE(logs.contains("[NativeInterface] ネイティブ呼び出し"));

    clearPlatformLog();
    EXPECT_TRUE(platformLogLines().empty());
}

TEST_F(SeamsTest, MessageBoxesAreRecordedWithTitleAndText) {
    // The text is the first argument and the title the second; the checks below would catch a
    // swap.
    messageBox("接続を確認してお試しください。", "インターネットに接続できませんでした。");
    messageBox("時間を置いて再度お試しください。", "動画を表示できませんでした。");
    // Null pointers must still leave a record, which is why three boxes are expected.
    messageBox(nullptr, nullptr);
    const auto boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, "インターネットに接続できませんでした。");
    EXPECT_EQ(boxes[0].text, "接続を確認してお試しください。");
    EXPECT_EQ(boxes[1].title, "動画を表示できませんでした。");
    EXPECT_EQ(boxes[2].title, "");
}

}  // namespace
}  // namespace eng::sys
