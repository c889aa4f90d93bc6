// The picture sizes decide every hit test and layout: on each supported screen height every rally
// must end in a hit or a miss, and the actors must stand on screen. Computed from the shipped
// frames with the placement rules of the match layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "GameDataNames.h"
#include "engine/director/Director.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace {

struct View {
    const char* name;
    eng::Size frame;
    float visibleHeight;
};

const View kViews[] = {
    {"tall_2x3", {640.f, 960.f}, 480.f},
    {"short_640x854", {640.f, 854.f}, 427.f},
    {"long_9x16", {640.f, 1136.f}, 568.f},
    {"phone_19_5x9", {720.f, 1560.f}, 694.f},
    {"phone_21x9", {1080.f, 2520.f}, 747.f},
};

// Rest scale of a ball when its flight is built (the exit leg is measured then), and its scale
// when it has flown back to the opponent (0.4 reached over 1 s, the return takes 0.8 s).
constexpr float kRestScale = 0.4f;
constexpr float kReturnedScale = 1.f - 0.6f * 0.8f;
constexpr float kActorScale = 0.5f;
constexpr float kZoneScaleY = 0.7f;
constexpr float kAdHeight = 50.f;

eng::Size frameSize(const std::string& name) {
    eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    EXPECT_NE(f, nullptr) << name;
    return f ? f->getOriginalSize() : eng::Size();
}

eng::Rect boxAt(float x, float y, eng::Size s) { return {x - s.width / 2, y - s.height / 2, s.width, s.height}; }

class Geometry : public testing::TestWithParam<View> {
protected:
    void SetUp() override {
        engine = std::make_unique<eng::test::EngineHarness>(GetParam().frame);
        for (const std::string& s : game_data::kStartupSheets)
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(s);
        const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
        ASSERT_FLOAT_EQ(visible.width, 320.f);
        ASSERT_FLOAT_EQ(visible.height, GetParam().visibleHeight);
        W = visible.width;
        H = visible.height;
        bottom = eng::Director::getInstance()->getVisibleOrigin().y;
        table = frameSize("main_table.png");
        zone = frameSize("main_table_target_1.png");
        player = frameSize("main_player_stay_1.png") * kActorScale;
        ball = frameSize("main_ball.png");
    }

    // The story, tutorial, endless and chance-game rule: 75 lower on the short screen, else 5.
    [[nodiscard]] eng::Rect storyTable() const {
        const float drop = (bottom + H == 427.f) ? 1.5f * kAdHeight : kAdHeight / 2 - 20.f;
        return boxAt(W / 2, bottom + H / 2 - drop, table);
    }
    // The tap-timing and drag layers: always 25 lower, then 20 up.
    [[nodiscard]] eng::Rect altTable() const { return boxAt(W / 2, bottom + H / 2 - 25.f + 20.f, table); }
    // The exit leg ends one rest-scale ball below the visible bottom; the ball is judged at scale 1.
    [[nodiscard]] float exitTop() const { return bottom - kRestScale * ball.height + ball.height / 2; }

    std::unique_ptr<eng::test::EngineHarness> engine;
    float W = 0, H = 0, bottom = 0;
    eng::Size table, zone, player, ball;
};

TEST_P(Geometry, StoryRallyIsAlwaysDecided) {
    const eng::Rect t = storyTable();
    const float missLine = t.getMinY() + 0.147f * t.size.height;
    const float zoneH = kZoneScaleY * zone.height;
    const float hitLine = t.getMinY() + 0.1973f * t.size.height + zoneH / 2;
    const float zoneTop = hitLine + zoneH / 2;
    const float playerY = t.getMinY() + t.size.height * 303.f / 960.f - 0.25f * player.height;

    EXPECT_LT(exitTop(), missLine) << "a ball that leaves the screen must count as missed";
    EXPECT_LT(missLine, hitLine);
    // A ball on the hit line fits under zone 1's top and overlaps the player's box.
    const eng::Rect ballAtHit = boxAt(W / 2, hitLine, ball);
    EXPECT_LE(ballAtHit.getMaxY(), zoneTop);
    EXPECT_TRUE(boxAt(W / 2, playerY, player).intersectsRect(ballAtHit));
    EXPECT_GE(boxAt(W / 2, playerY, player).getMinY(), bottom - player.height / 2) << "player mostly on screen";
}

TEST_P(Geometry, AlternativeAndEndlessRalliesAreAlwaysDecided) {
    const eng::Rect alt = altTable();
    EXPECT_LT(exitTop(), alt.getMinY() + 0.1825f * alt.size.height);
    const float altPlayerY = alt.getMinY() + alt.size.height * 303.f / 960.f - 0.15f * player.height;
    const float altHitLine = alt.getMinY() + 0.1973f * alt.size.height + kZoneScaleY * zone.height / 2;
    EXPECT_TRUE(boxAt(W / 2, altPlayerY, player).intersectsRect(boxAt(W / 2, altHitLine, ball)));

    // Endless: the ball is missed once its top is below the player's y; fakes are cleared 50 above the bottom.
    const eng::Rect t = storyTable();
    const float endlessPlayerY = t.getMinY() + t.size.height * 303.f / 960.f - 0.25f * player.height;
    EXPECT_LT(exitTop(), endlessPlayerY);
    EXPECT_LT(exitTop(), bottom + kAdHeight);
    EXPECT_GT(endlessPlayerY - 40.f, bottom) << "the endless hit line lies on screen";
}

TEST_P(Geometry, EveryLandingPointIsReachableByDragging) {
    const float half = player.width / 2 - 0.1875f * player.height;
    EXPECT_GT(half, 0.f);
    for (float x : {40.f, 90.f, 160.f, 230.f, 260.f}) {
        const float clamped = std::clamp(x, half, W - half);
        EXPECT_FLOAT_EQ(clamped, x) << "landing x " << x;
    }
}

TEST_P(Geometry, EveryOpponentStandsOnScreenAndReachesReturns) {
    for (int stage = 1; stage <= 50; ++stage) {
        const std::string sheet = game_data::format("enemy/enemy_%d.plist", stage);
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        const eng::Size opp = frameSize(game_data::format("main_enemy_%d_%d_stay_1.png", game_data::groupOf(stage),
                                                          game_data::levelOf(stage))) *
                              kActorScale;
        for (const eng::Rect& t : {storyTable(), altTable()}) {
            const float y = t.getMaxY() + opp.height / 6;
            EXPECT_LE(y + opp.height / 2, bottom + H) << "stage " << stage;
            // A returned ball flies to the opponent's middle; its bottom must reach the far edge.
            EXPECT_GE(y - kReturnedScale * ball.height / 2, t.getMaxY()) << "stage " << stage;
        }
        eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
    }
}

TEST_P(Geometry, FullScreenPicturesCoverTheView) {
    for (const char* name : {"tap_to_start_1.png", "cut_in_back_1_1.png"}) {
        const eng::Size s = frameSize(name);
        EXPECT_GE(s.height * W / s.width, H) << name;
    }
    for (int g = 1; g <= 10; ++g) {
        const std::string sheet = game_data::stageRow(5 * g - 4).front() + ".plist";
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        const eng::Size s = frameSize(game_data::format("main_back_%d_1.png", g));
        EXPECT_GE(s.height * W / s.width, H) << "group " << g;
    }
    // Map pieces are taller than the view (snapping and scrolling), with room for five stage buttons.
    const float button = frameSize("main_select_stage_normal.png").height;
    for (const char* name : {"select_back_1.png", "select_back_8_1.png", "select_back_10.png"}) {
        EXPECT_GT(frameSize(name).height, H) << name;
        EXPECT_LT(7.6f * button, frameSize(name).height) << name;
    }
}

TEST_P(Geometry, ChanceGameBoxesAndButtonsFitTheWidth) {
    const float box = frameSize("chanse_box_1.png").width;
    EXPECT_LE(W / 2 + 1.5f * box + box / 2, W);
    const float f = (bottom + H == 427.f) ? 0.75f : 1.f;
    float row = 2 * 25.f;
    for (const char* b : {"chanse_btn_left.png", "chanse_btn_center.png", "chanse_btn_right.png"})
        row += f * frameSize(b).width;
    EXPECT_LE(row, W);
    // The prompt stands above the buttons and below the logo.
    const float buttonH = f * frameSize("chanse_btn_left.png").height;
    const float promptTop = 2 * buttonH + 1.5f * f * frameSize("chanse_text_1.png").height +
                            f * frameSize("chanse_text_1.png").height / 2;
    EXPECT_LT(promptTop, bottom + H - frameSize("chanse_logo.png").height * 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Data, Geometry, testing::ValuesIn(kViews),
                         [](const testing::TestParamInfo<View>& row) { return std::string(row.param.name); });

}  // namespace
