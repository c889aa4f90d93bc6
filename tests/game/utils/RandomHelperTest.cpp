// Random helpers over scripted platform draws: the documented formulas, full coverage of a range,
// and the mended empty and inverted ranges that would otherwise divide by zero.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "Utils/RandomHelper.h"
#include "engine/base/Log.h"
#include "engine/platform/System.h"

namespace {

// Feeds arc4random and lrand48 from queues and counts the draws taken.
class ScriptedRandom : public ::testing::Test {
protected:
    // Both platform sources are replaced for each test. The lambdas hold this fixture's address,
    // so they must not outlive it.
    void SetUp() override {
        eng::sys::setArc4Random([this] {
            ++arcDraws;
            // An empty queue gives 0, so an unscripted draw still has a fixed result. It is
            // counted all the same, which lets a test prove that no draw was taken.
            if (arc.empty()) return std::uint32_t{0};
            const std::uint32_t v = arc.front();
            arc.pop_front();
            return v;
        });
        // The integer, weight, shuffle and coin tests script the other source; only the float
        // helper is fed from this one.
        eng::sys::setLrand48([this] {
            ++lrandDraws;
            if (lrand.empty()) return 0L;
            const long v = lrand.front();
            lrand.pop_front();
            return v;
        });
    }
    // Puts the platform sources back before the fixture and its queues are destroyed.
    void TearDown() override { eng::sys::resetRandom(); }

    std::deque<std::uint32_t> arc;
    std::deque<long> lrand;
    int arcDraws = 0;
    int lrandDraws = 0;
};

using RandIntTest = ScriptedRandom;

TEST_F(RandIntTest, EveryValueOfZeroToHundredComesUp) {
    std::set<int> seen;
    // 202 draws are two full rounds of the 101 values, so the remainder hits each one twice, both
    // ends included.
    for (std::uint32_t draw = 0; draw < 202; ++draw) {
        arc.push_back(draw);
        const int v = RandomHelper::getRandInt(0, 100);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 100);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 101u);
}

TEST_F(RandIntTest, TwoValueRangeGivesBothEnds) {
    // The range holds two values, so the result is 5 plus the draw's remainder by 2; the largest
    // draw is odd and gives 6.
    arc = {0, 1, 2, 0xFFFFFFFFu};
    EXPECT_EQ(RandomHelper::getRandInt(5, 6), 5);
    EXPECT_EQ(RandomHelper::getRandInt(5, 6), 6);
    EXPECT_EQ(RandomHelper::getRandInt(5, 6), 5);
    EXPECT_EQ(RandomHelper::getRandInt(5, 6), 6);
}

TEST_F(RandIntTest, EmptyRangeGivesMinWithoutADraw) {
    eng::LogCapture logs;
    // Equal bounds are a valid range with one possible answer, so nothing is drawn and nothing is
    // logged.
    EXPECT_EQ(RandomHelper::getRandInt(7, 7), 7);
    EXPECT_EQ(arcDraws, 0);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(RandIntTest, InvertedRangeLogsAndGivesMin) {
    eng::LogCapture logs;
    EXPECT_EQ(RandomHelper::getRandInt(7, 6), 7);
    // A bound below zero is treated like any other inverted range: the first argument comes back,
    // not the smaller one.
    EXPECT_EQ(RandomHelper::getRandInt(0, -100), 0);
    EXPECT_EQ(arcDraws, 0);
    EXPECT_EQ(logs.count("max > min"), 2u);
}

// The span of the whole int range does not fit an int; it must neither overflow nor wrap.
TEST_F(RandIntTest, WholeIntRangeStaysInRange) {
    // The range has 2^32 values, a count that wraps to 0 in 32 bits and would make the remainder
    // divide by zero. With enough width the draw is simply added to INT_MIN, so 0x80000000, which
    // is 2^31, lands on 0.
    arc = {0, 0xFFFFFFFFu, 0x80000000u};
    EXPECT_EQ(RandomHelper::getRandInt(INT_MIN, INT_MAX), INT_MIN);
    EXPECT_EQ(RandomHelper::getRandInt(INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(RandomHelper::getRandInt(INT_MIN, INT_MAX), 0);
}

using RandomFloatTest = ScriptedRandom;

TEST_F(RandomFloatTest, MapsTheDrawOntoTheHalfOpenRange) {
    // The draw is divided by 2^31 and scaled to the width of 4: 2^30 is one half, so -2 + 0.5 * 4
    // = 0.
    lrand = {0, 1L << 30, (1L << 31) - 1};
    EXPECT_FLOAT_EQ(RandomHelper::getRandomFloat(-2.f, 2.f), -2.f);
    EXPECT_FLOAT_EQ(RandomHelper::getRandomFloat(-2.f, 2.f), 0.f);
    // The largest draw rounds to 2^31 in single precision; the result must still stay below max.
    const float top = RandomHelper::getRandomFloat(-2.f, 2.f);
    EXPECT_LT(top, 2.f);
    // The lower limit shows that the top draw stays close to max and is not folded back to min.
    EXPECT_GT(top, 1.99f);
}

TEST_F(RandomFloatTest, EmptyAndInvertedRangesGiveMin) {
    eng::LogCapture logs;
    EXPECT_EQ(RandomHelper::getRandomFloat(3.f, 3.f), 3.f);
    EXPECT_EQ(RandomHelper::getRandomFloat(3.f, 1.f), 3.f);
    EXPECT_EQ(lrandDraws, 0);
    // Two calls but one line: equal bounds pass silently and only the inverted pair is logged.
    EXPECT_EQ(logs.count("max > min"), 1u);
}

using RandomByWeightTest = ScriptedRandom;

TEST_F(RandomByWeightTest, WalksTheWeightsWithTheRemainder) {
    // The total is 4. Remainders 0 to 2 fall to index 1 and remainder 3 to index 2; index 0 has
    // weight 0 and takes none.
    const int weights[] = {0, 3, 1};
    arc = {0, 2, 3, 4, 7};
    EXPECT_EQ(RandomHelper::getRandomByWeight(weights, 3), 1);
    EXPECT_EQ(RandomHelper::getRandomByWeight(weights, 3), 1);
    EXPECT_EQ(RandomHelper::getRandomByWeight(weights, 3), 2);
    EXPECT_EQ(RandomHelper::getRandomByWeight(weights, 3), 1);  // 4 mod 4 = 0
    EXPECT_EQ(RandomHelper::getRandomByWeight(weights, 3), 2);  // 7 mod 4 = 3
}

TEST_F(RandomByWeightTest, NothingToPickGivesZero) {
    eng::LogCapture logs;
    const int zeros[] = {0, 0, 0};
    const int negative[] = {-5, -1};
    // Without a positive total there is no remainder to take, so index 0 comes back before any
    // draw. The result alone cannot be told from a real pick of index 0; the log line marks the
    // difference.
    EXPECT_EQ(RandomHelper::getRandomByWeight(zeros, 3), 0);
    EXPECT_EQ(RandomHelper::getRandomByWeight(negative, 2), 0);
    EXPECT_EQ(RandomHelper::getRandomByWeight(nullptr, 3), 0);
    EXPECT_EQ(RandomHelper::getRandomByWeight(zeros, 0), 0);
    EXPECT_EQ(arcDraws, 0);
    EXPECT_EQ(logs.lines().size(), 4u);
}

// A negative weight would otherwise break the unsigned walk; it counts as 0.
TEST_F(RandomByWeightTest, NegativeWeightsAreNeverPicked) {
    // Counted as 0, 2, 0, 2, the total is 4: remainders 0 and 1 pick index 1, and 2 and 3 pick
    // index 3. Eight draws go round twice.
    const int weights[] = {-4, 2, -1, 2};
    for (std::uint32_t draw = 0; draw < 8; ++draw) {
        arc.push_back(draw);
        EXPECT_EQ(RandomHelper::getRandomByWeight(weights, 4), draw % 4 < 2 ? 1 : 3) << "draw " << draw;
    }
}

using RandomizedArrayTest = ScriptedRandom;

// Wraps plain ints as engine values, so that arrays can be written and compared briefly.
eng::ValueVector numbers(std::initializer_list<int> values) {
    eng::ValueVector v;
    for (int n : values) v.emplace_back(n);
    return v;
}

TEST_F(RandomizedArrayTest, SwapsFromTheBackWithTheDrawnIndex) {
    eng::ValueVector v = numbers({1, 2, 3, 4});
    // 1 2 3 4 becomes 4 2 3 1, then 3 2 4 1, and the last swap is of an element with itself. Each
    // index is drawn from 0 to i, so four elements need three draws.
    arc = {0, 0, 1};  // i=3 <-> 0, i=2 <-> 0, i=1 <-> 1
    RandomHelper::randomizedArray(v);
    EXPECT_EQ(v, numbers({3, 2, 4, 1}));
    EXPECT_EQ(arcDraws, 3);
}

TEST_F(RandomizedArrayTest, EmptyAndSingleArraysStayAsTheyAre) {
    // The empty array is a case of its own, because its unsigned size minus one would wrap to a
    // huge index.
    eng::ValueVector empty;
    RandomHelper::randomizedArray(empty);
    EXPECT_TRUE(empty.empty());
    eng::ValueVector one = numbers({9});
    RandomHelper::randomizedArray(one);
    EXPECT_EQ(one, numbers({9}));
    EXPECT_EQ(arcDraws, 0);
}

using CoinTossTest = ScriptedRandom;

TEST_F(CoinTossTest, LowBitZeroIsHeads) {
    // Only the lowest bit matters: 0 and 2 are even and give heads, 1 and the largest draw are odd
    // and give tails.
    arc = {0, 1, 2, 0xFFFFFFFFu};
    EXPECT_TRUE(RandomHelper::coinToss());
    EXPECT_FALSE(RandomHelper::coinToss());
    EXPECT_TRUE(RandomHelper::coinToss());
    EXPECT_FALSE(RandomHelper::coinToss());
}

}  // namespace
