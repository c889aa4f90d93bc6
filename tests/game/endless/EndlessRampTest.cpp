// The score ramp that picks the opponent's shots: the band decks with their demon series, the
// random table past the last band, the landing-point redraws, the bounds of the decks, and the
// launch that takes a pooled ball for the shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Match/Endless/GameLayerEndless.h"
#include "Sprites/EnemySpriteEndless.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace {

using Counts = std::map<int, int>;

Counts countOf(const std::vector<int>& shots) {
    Counts counts;
    for (int shot : shots) ++counts[shot];
    return counts;
}

class RampTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_gameimage1.plist");
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("enemy/enemy_1.plist");
        eng::sys::seedRandom(20131);
        opponent = EnemySpriteEndless::create(1, 1);
        ASSERT_NE(opponent, nullptr);
        opponent->retain();
    }
    void TearDown() override {
        if (opponent) opponent->release();
        eng::sys::resetRandom();
    }

    // The lrand48 draws come from `values`, in order (0 once they run out).
    void scriptLrand(std::vector<long> values) {
        script.assign(values.begin(), values.end());
        eng::sys::setLrand48([this] {
            if (script.empty()) return 0L;
            const long v = script.front();
            script.pop_front();
            return v;
        });
    }

    int shot(int score, int gameType = 0) { return drawEndlessShot(decks, *opponent, score, gameType); }

    eng::test::EngineHarness harness;
    EnemySpriteEndless* opponent = nullptr;
    EndlessDecks decks;
    std::deque<long> script;
};

TEST_F(RampTest, FirstScoresAreAllPlainShots) {
    for (int score : {0, 1, 4}) EXPECT_EQ(shot(score), 1);
    EXPECT_FALSE(opponent->getIsInDemonMode());
    EXPECT_EQ(decks.deckCursor, 0);
}

struct BandCase {
    const char* name;
    int start;
    Counts plain;         // the first T - 1 shots, in any order
    float demonSpeed;
    Counts demons;        // the m demon shots of the series
    int lastDemon;        // the series' final card, fixed in place; 0 when any card may end it
};

class BandTest : public RampTest, public ::testing::WithParamInterface<BandCase> {};

// A band plays its plain cards, drops its T-th card as the series opens, plays m demon cards, then
// one plain-pattern ball while the opponent is still in demon mode.
TEST_P(BandTest, BandPlaysItsCardsThenOneDemonSeries) {
    const BandCase& band = GetParam();
    int plainCount = 0;
    for (const auto& [code, n] : band.plain) plainCount += n;
    int series = 0;
    for (const auto& [code, n] : band.demons) series += n;

    std::vector<int> plain;
    for (int i = 0; i < plainCount; ++i) {
        plain.push_back(shot(i == 0 ? band.start : band.start + 1));
        ASSERT_FALSE(opponent->getIsInDemonMode()) << "draw " << i;
    }
    EXPECT_EQ(countOf(plain), band.plain);
    EXPECT_EQ(opponent->getMaxDemonBallsHit(), series);

    std::vector<int> demons{shot(band.start + 1)};
    ASSERT_TRUE(opponent->getIsInDemonMode());
    EXPECT_FLOAT_EQ(opponent->getSpeedFactor(), band.demonSpeed);
    for (int hit = 1; hit < series; ++hit) {
        opponent->setDemonBallsHit(hit);
        demons.push_back(shot(band.start + 1));
    }
    EXPECT_EQ(countOf(demons), band.demons);
    if (band.lastDemon) {
        EXPECT_EQ(demons.back(), band.lastDemon);
    }

    opponent->setDemonBallsHit(series);
    EXPECT_EQ(shot(band.start + 1), 1);
    EXPECT_TRUE(opponent->getIsInDemonMode());
}

const Counts kMixedDemons{{14, 5}, {15, 5}, {16, 5}, {17, 5}};

INSTANTIATE_TEST_SUITE_P(
    StandardRamp, BandTest,
    ::testing::Values(BandCase{"From5", 5, {{1, 5}, {6, 4}}, 1.0f, {{13, 10}}, 0},
                      BandCase{"From25", 25, {{11, 5}, {9, 5}, {10, 4}}, 0.9f, {{13, 10}}, 0},
                      BandCase{"From50", 50, {{2, 5}, {6, 5}, {9, 5}, {10, 4}}, 0.8f, {{14, 10}}, 0},
                      BandCase{"From80", 80, {{3, 5}, {8, 5}, {12, 4}}, 0.7f, {{14, 10}}, 0},
                      BandCase{"From105", 105, {{4, 5}, {5, 4}}, 0.6f, kMixedDemons, 17},
                      BandCase{"From135",
                               135,
                               {{2, 2}, {5, 2}, {6, 2}, {11, 2}, {9, 2}, {10, 2}, {3, 2}, {12, 2}, {8, 2}, {4, 1}},
                               0.6f,
                               kMixedDemons,
                               17}),
    [](const ::testing::TestParamInfo<BandCase>& row) { return std::string(row.param.name); });

// A band start leaves its opponent out of demon mode at speed 1.0, whatever series was running.
TEST_F(RampTest, BandStartEndsARunningSeries) {
    opponent->setIsInDemonMode(true, 0.6f);
    opponent->setDemonBallsHit(4);
    decks.deckCursor = 7;
    decks.demonCursor = 3;
    EXPECT_NE(shot(25), 13);
    EXPECT_FALSE(opponent->getIsInDemonMode());
    EXPECT_FLOAT_EQ(opponent->getSpeedFactor(), 1.f);
    EXPECT_EQ(decks.deckCursor, 1);
    EXPECT_EQ(decks.demonCursor, 0);
}

// A score past the band's first keeps the decks as they were: no new cards.
TEST_F(RampTest, BandIsFilledOnlyAtItsFirstScore) {
    EXPECT_EQ(shot(6), 1);
    EXPECT_EQ(decks.flyTypes[0], 1);
    EXPECT_EQ(decks.deckCursor, 1);
    EXPECT_TRUE(std::all_of(decks.flyTypes.begin(), decks.flyTypes.end(), [](int c) { return c == 1; }));
}

TEST_F(RampTest, FakeSeriesDrawsNoCardAndMakesNoBandStart) {
    opponent->setIsInFakeMode(true);
    EXPECT_EQ(shot(5), 1);
    EXPECT_EQ(shot(25), 1);
    EXPECT_TRUE(std::all_of(decks.flyTypes.begin(), decks.flyTypes.end(), [](int c) { return c == 1; }));
    EXPECT_EQ(decks.deckCursor, 0);
}

// A second series inside one band, after a skipped band start, used to read past the demon deck.
TEST_F(RampTest, CursorsPastTheirDeckGiveThePlainShot) {
    opponent->setIsInDemonMode(true, 0.6f);
    opponent->setMaxDemonBallsHit(20);
    decks.demonCursor = EndlessDecks::kDemonSlots;
    EXPECT_EQ(shot(140), 1);
    EXPECT_EQ(decks.demonCursor, EndlessDecks::kDemonSlots);

    opponent->setIsInDemonMode(false, 1.f);
    decks.deckCursor = EndlessDecks::kFlyTypeSlots;
    EXPECT_EQ(shot(140), 1);
    EXPECT_EQ(decks.deckCursor, EndlessDecks::kFlyTypeSlots);
    EXPECT_FALSE(opponent->getIsInDemonMode());
}

struct RandomCase {
    const char* name;
    std::vector<long> draws;
    int shot;
    bool opensSeries;
};

class RandomTableTest : public RampTest, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(RandomTableTest, PastTheLastBandShotsComeFromTheTable) {
    scriptLrand(GetParam().draws);
    EXPECT_EQ(shot(175), GetParam().shot);
    EXPECT_EQ(opponent->getIsInDemonMode(), GetParam().opensSeries);
    if (GetParam().opensSeries) {
        EXPECT_FLOAT_EQ(opponent->getSpeedFactor(), 0.6f);
        EXPECT_EQ(opponent->getMaxDemonBallsHit(), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Draws, RandomTableTest,
    ::testing::Values(RandomCase{"R0Fast", {0}, 2, false}, RandomCase{"R9Fast", {109}, 2, false},
                      RandomCase{"R10Seperate", {10}, 6, false}, RandomCase{"R15Spin", {15}, 11, false},
                      RandomCase{"R24Curve", {24}, 9, false}, RandomCase{"R25Slider", {25}, 10, false},
                      RandomCase{"R30ZigZag", {30}, 3, false}, RandomCase{"R39N", {39}, 12, false},
                      RandomCase{"R40Fake", {40}, 8, false}, RandomCase{"R45Pause", {45}, 4, false},
                      RandomCase{"R54Number7", {54}, 5, false}, RandomCase{"R55OpensOnFast", {55, 0}, 14, true},
                      RandomCase{"R99OpensOnSlider", {199, 99}, 17, true}),
    [](const ::testing::TestParamInfo<RandomCase>& row) { return std::string(row.param.name); });

TEST_F(RampTest, InsideARandomSeriesEveryShotIsADemonQuarter) {
    opponent->setIsInDemonMode(true, 0.6f);
    opponent->setMaxDemonBallsHit(10);
    opponent->setDemonBallsHit(30);  // no limit here: the opponent ends the series itself
    scriptLrand({24, 25, 74, 75});
    EXPECT_EQ(shot(300), 14);
    EXPECT_EQ(shot(300), 15);
    EXPECT_EQ(shot(300), 16);
    EXPECT_EQ(shot(-3), 17);
}

struct RedrawCase {
    const char* name;
    int score;  // inside a running series of that band
    int before;
    long draw;
    int after;
};

class RedrawTest : public RampTest, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(RedrawTest, LaterDemonBallsRedrawTheirLandingPoint) {
    opponent->setIsInDemonMode(true, 1.f);
    opponent->setMaxDemonBallsHit(20);
    opponent->setDemonBallsHit(1);
    decks.demons.fill(13);
    opponent->setCurrentBallPosition(GetParam().before);
    scriptLrand({GetParam().draw});
    shot(GetParam().score);
    EXPECT_EQ(opponent->getCurrentBallPosition(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RedrawTest,
    ::testing::Values(RedrawCase{"FirstFromNone", 10, -1, 5, 2}, RedrawCase{"FirstFrom1", 10, 1, 7, 3},
                      RedrawCase{"FirstFrom2", 30, 2, 9, 4}, RedrawCase{"FirstFrom3", 30, 3, 3, 4},
                      RedrawCase{"FirstFrom4", 30, 4, 0, 2}, RedrawCase{"FirstFromBeyond", 10, 7, 4, 1},
                      RedrawCase{"SecondFromNone", 60, -1, 7, 3}, RedrawCase{"SecondFrom1", 60, 1, 9, 4},
                      RedrawCase{"SecondFrom3", 90, 3, 4, 4}, RedrawCase{"SecondFrom4", 90, 4, 0, 1},
                      RedrawCase{"SecondFromBeyond", 90, 5, 3, 3}, RedrawCase{"NoneFrom105", 110, 3, 0, 3},
                      RedrawCase{"NoneFrom135", 140, 0, 4, 0}),
    [](const ::testing::TestParamInfo<RedrawCase>& row) { return std::string(row.param.name); });

// The game type never changes from 0 here; the other ramp still starts its first band at once.
TEST_F(RampTest, AlternativeRampStartsAtScoreZeroWithItsWholeDeckShuffled) {
    std::vector<int> plain;
    plain.reserve(14);
    for (int i = 0; i < 14; ++i) plain.push_back(shot(i == 0 ? 0 : 1, 1));
    EXPECT_FALSE(opponent->getIsInDemonMode());
    Counts all{{6, 3}, {18, 3}, {11, 3}, {19, 3}, {9, 3}};
    const int dropped = shot(1, 1);
    EXPECT_EQ(dropped, 13);
    EXPECT_TRUE(opponent->getIsInDemonMode());
    plain.push_back(decks.flyTypes[14]);
    EXPECT_EQ(countOf(plain), all);
    EXPECT_EQ(opponent->getMaxDemonBallsHit(), 10);
}

TEST_F(RampTest, OpeningDemonBallKeepsTheLandingPointBeforeIt) {
    for (int i = 0; i < 9; ++i) shot(i == 0 ? 5 : 6);
    opponent->setCurrentBallPosition(4);
    scriptLrand({1});
    EXPECT_EQ(shot(6), 13);
    ASSERT_TRUE(opponent->getIsInDemonMode());
    EXPECT_EQ(opponent->getCurrentBallPosition(), 4);
    opponent->setDemonBallsHit(1);
    EXPECT_EQ(shot(6), 13);
    EXPECT_EQ(opponent->getCurrentBallPosition(), 3);
}

}  // namespace
