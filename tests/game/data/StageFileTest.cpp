// The 50 stage files, read as the match layers read them, against the stage data model, and the
// difficulty curve their designer meant: gentle first stage, harder groups, clearly harder bosses.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>

#include "GameDataNames.h"
#include "engine/resources/FileUtils.h"
#include "harness/EngineHarness.h"

namespace {

// The names the story layers turn into flights; FlyTypeNormal is the plain flight's own name.
const std::set<std::string> kSpecialNames = {
    "FlyTypeFast",  "FlyTypeZigZag", "FlyTypePause",  "FlyTypeNumber7",       "FlyTypeSeperate",
    "FlyTypeSeperateNormal", "FlyTypeCurve", "FlyTypeSlider", "FlyTypeSpin", "FlyTypeN",
    "FlyTypeZoomIn", "FlyTypeSpiral", "FlyTypePauseSeperate", "FlyTypeBackSpin", "FlyTypeHalfSpiral",
};
// Kept out of the set above because it has its own rule: bosses may play it twice in a row, which
// they may not do with a special flight.
const std::string kPlain = "FlyTypeNormal";

// A whole number and a real one are both fine, since the readers convert with asFloat(). A number
// written as a string is not accepted.
bool isNumber(const eng::Value& v) {
    using T = eng::Value::Type;
    return v.getType() == T::INTEGER || v.getType() == T::FLOAT || v.getType() == T::DOUBLE;
}

// One stage file's content. The lists are read by position; scales stays empty unless readStage()
// was told to expect it.
struct Stage {
    float hp = 0.f;
    std::vector<std::string> moves;
    std::vector<float> speeds;
    std::vector<float> scales;
};

// Reads a stage file and checks it against the data model on the way.
Stage readStage(const std::string& file, bool withScale) {
    // Many files are read from one test body, so each failure below needs the file's name
    // attached.
    SCOPED_TRACE(file);
    Stage st;
    const eng::ValueMap root = eng::FileUtils::getInstance()->getValueMapFromFile(file);
    EXPECT_FALSE(root.empty());
    // gtest's ASSERT macros need a function returning void, so the failure is recorded above and
    // the function leaves by hand, before at() is used on an empty map.
    if (root.empty()) return st;
    // Puts the name of an absent key into the report before at() asks for it below.
    for (const char* key : {"enemy_hp", "move_list", "speed_list"}) EXPECT_EQ(root.count(key), 1u) << key;

    const eng::Value& hp = root.at("enemy_hp");
    EXPECT_TRUE(isNumber(hp));
    st.hp = hp.asFloat();

    EXPECT_EQ(root.at("move_list").getType(), eng::Value::Type::VECTOR);
    for (const eng::Value& v : root.at("move_list").asValueVector()) {
        EXPECT_EQ(v.getType(), eng::Value::Type::STRING);
        st.moves.push_back(v.asString());
    }
    // Records an entry of the wrong type but still appends its value, so list lengths stay
    // comparable and one bad entry does not cause a second, misleading failure.
    auto numbers = [&](const char* key) {
        std::vector<float> out;
        EXPECT_EQ(root.at(key).getType(), eng::Value::Type::VECTOR) << key;
        for (const eng::Value& v : root.at(key).asValueVector()) {
            EXPECT_TRUE(isNumber(v)) << key;
            out.push_back(v.asFloat());
        }
        return out;
    };
    st.speeds = numbers("speed_list");
    if (withScale) {
        EXPECT_EQ(root.count("scale_list"), 1u);
        // The expectation above does not stop the function, so the key is tested again. If it is
        // absent, scales stays empty and the caller's length check fails as well.
        if (root.count("scale_list")) st.scales = numbers("scale_list");
    }
    return st;
}

// Needs a filled list: an empty one gives 0 / 0, which is not a number, and every ordering check
// against that fails.
float mean(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.f) / float(v.size()); }

class StageFile : public testing::TestWithParam<int> {};

TEST_P(StageFile, FollowsTheDataModelInBothCopies) {
    eng::test::EngineHarness engine;
    const int n = GetParam();
    // The copy under maps/ is read without zone scales; the other copy must have them as well.
    const Stage story = readStage(game_data::format("maps/stage_%d.plist", n), false);
    const Stage alt = readStage(game_data::format("stage_%d.plist", n), true);
    for (const Stage* st : {&story, &alt}) {
        // Judged after the cast to int, so 0.9 hit points count as 0 and fail.
        EXPECT_GE(static_cast<int>(st->hp), 1);
        ASSERT_FALSE(st->moves.empty());
        // Every move needs a speed at its index; spare speeds at the end are allowed.
        EXPECT_GE(st->speeds.size(), st->moves.size());
        for (const std::string& m : st->moves) EXPECT_TRUE(m == kPlain || kSpecialNames.count(m)) << m;
        // A factor scales every flight's duration: keep every shot playable.
        for (float s : st->speeds) EXPECT_TRUE(s >= 0.5f && s <= 1.5f) << s;
    }
    // Both copies must play the same match, so moves and speeds are compared exactly, order and
    // length included.
    EXPECT_EQ(alt.moves, story.moves);
    EXPECT_EQ(alt.speeds, story.speeds);
    ASSERT_GE(alt.scales.size(), alt.moves.size());
    // Zone scales stay positive and no wider than the set-up's 0.7 gives room for.
    for (float s : alt.scales) EXPECT_TRUE(s > 0.2f && s <= 1.0f) << s;
}

INSTANTIATE_TEST_SUITE_P(Data, StageFile, testing::Range(1, 51),
                         [](const auto& row) { return "Stage" + std::to_string(row.param); });

// Slot 0 is an empty placeholder that keeps index and stage number equal; loops over the result
// must start at 1.
std::vector<Stage> allStages() {
    std::vector<Stage> out(1);  // index = stage number
    for (int n = 1; n <= 50; ++n) out.push_back(readStage(game_data::format("maps/stage_%d.plist", n), false));
    return out;
}

TEST(StageDesign, FirstStageIsTheGentleTutorial) {
    eng::test::EngineHarness engine;
    const std::vector<Stage> s = allStages();
    for (const std::string& m : s[1].moves) EXPECT_EQ(m, kPlain);
    for (int n = 2; n <= 50; ++n) {
        EXPECT_LT(s[1].hp, s[n].hp) << n;
        // Speeds are factors on a flight's duration, so a higher mean is a slower, gentler stage.
        // A tie is allowed here, while the hit points above must be strictly lower.
        EXPECT_GE(mean(s[1].speeds), mean(s[n].speeds)) << n;
    }
}

TEST(StageDesign, GroupsGrowHarderAndBossesStandOut) {
    eng::test::EngineHarness engine;
    const std::vector<Stage> s = allStages();
    for (int g = 1; g <= 10; ++g) {
        // Group g holds stages 5g - 4 to 5g, the last being the boss: group 3 is 11 to 14 with
        // boss 15.
        const int boss = 5 * g;
        for (int n = boss - 4; n < boss; ++n) {
            // With 10 hit points in an ordinary stage, its boss needs more than 14.
            EXPECT_GT(s[boss].hp, 1.4f * s[n].hp) << "boss " << boss << " against " << n;
            EXPECT_LT(mean(s[boss].speeds), mean(s[n].speeds)) << "boss " << boss << " against " << n;
            EXPECT_GT(s[boss].moves.size(), s[n].moves.size()) << "boss " << boss << " against " << n;
        }
        // Group 1 has nothing before it, and boss - 9 would be a negative index. For group 2 this
        // compares boss 10 with boss 5 and stage 6 with stage 1.
        if (g > 1) {
            EXPECT_GT(s[boss].hp, s[boss - 5].hp) << boss;
            EXPECT_LT(mean(s[boss].speeds), mean(s[boss - 5].speeds)) << boss;
            EXPECT_GT(s[boss - 4].hp, s[boss - 9].hp) << "first stage of group " << g;
        }
    }
}

TEST(StageDesign, EveryFlightIsIntroducedBeforeTheLastGroupAndBossesMixThem) {
    eng::test::EngineHarness engine;
    const std::vector<Stage> s = allStages();
    std::set<std::string> seen;
    // Stages 1 to 40 are the first eight groups, so the last ten stages bring no flight that the
    // player has not met.
    for (int n = 1; n <= 40; ++n) seen.insert(s[n].moves.begin(), s[n].moves.end());
    for (const std::string& name : kSpecialNames) EXPECT_TRUE(seen.count(name)) << name;
    for (int boss = 5; boss <= 50; boss += 5) {
        // A set drops repeats, so its size counts different flights; the plain one counts as a
        // kind too.
        const std::set<std::string> kinds(s[boss].moves.begin(), s[boss].moves.end());
        EXPECT_GE(kinds.size(), 3u) << boss;
        // A special flight is never played twice in a row, also across the list's wrap-around.
        for (std::size_t i = 0; i < s[boss].moves.size(); ++i) {
            const std::string& a = s[boss].moves[i];
            // The remainder leads from the last move back to the first: in a list of four, index 3
            // is compared with index 0.
            const std::string& b = s[boss].moves[(i + 1) % s[boss].moves.size()];
            EXPECT_FALSE(a == b && a != kPlain) << boss << " at " << i;
        }
    }
}

}  // namespace
