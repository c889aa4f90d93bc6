// The match scene from creation to play: its HUD, the tap-to-start prompt, scoring and the boss
// cut-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Match/Story/GameLayer02.h"
#include "Match/Story/GameLayer03.h"
#include "Match/Endless/GameLayerEndless.h"
#include "Match/Endless/GameLayerEndlessTutorial.h"
#include "Utils/PrivateUserDefault.h"
#include "Widgets/MeterSprite.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "game/scene/SceneFixture.h"

namespace scene_test {
namespace {

// Takes sizes from the loaded sprite frames, so the expected positions follow the artwork. An
// unknown frame gives a zero size, which could let a layout check pass by accident; callers should
// rule that out first, as the gauge check below does.
eng::Size frameSize(const char* name) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(name);
    return sprite ? sprite->getContentSize() : eng::Size();
}

TEST_F(SceneTest, StoryHudHangsFromTheGaugeFrame) {
    PrivateUserDefault::setCurrentStage(7);
    TestScene* scene = run(GameModeStory);
    ASSERT_NE(scene, nullptr);
    const eng::Size gauge = frameSize("main_enemy_hp_gauge_1.png");
    ASSERT_GT(gauge.height, 0.f);
    // The gauge's top edge is at 475, so its centre lies half a height lower: a height of 30 would
    // give 460. The meter and the pause button are both expected on this line.
    const float midY = 475.f - gauge.height / 2.f;

    eng::Node* frame = scene->getChildByTag(GameScene::kTagGaugeFrame);
    ASSERT_NE(frame, nullptr);
    // The frame only serves as the anchor for the layout: it has a position and a size but is not
    // drawn.
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FLOAT_EQ(frame->getBoundingBox().getMaxX(), 310.f);
    EXPECT_FLOAT_EQ(frame->getBoundingBox().getMaxY(), 475.f);

    MeterSprite* meter = scene->getScoreLabel();
    ASSERT_NE(meter, nullptr);
    EXPECT_FLOAT_EQ(meter->getPercentage(), 100.f);
    EXPECT_FLOAT_EQ(meter->getBoundingBox().getMaxX(), 310.f);
    EXPECT_FLOAT_EQ(meter->getBoundingBox().getMidY(), midY);
    // Stage 7 is the second of group 2.
    ASSERT_EQ(meter->getChildrenCount(), 2u);  // the bar and the icon
    bool iconFound = false;
    // The bar and the icon are told apart by tag, since the bar carries kTagProgress. The flag set
    // inside the loop keeps the position check from being skipped silently when no icon exists.
    for (eng::Node* child : meter->getChildren())
        if (auto* icon = dynamic_cast<eng::Sprite*>(child); icon && child->getTag() != MeterSprite::kTagProgress) {
            iconFound = true;
            // Stages come in groups of five, so stage 7 is group (7 - 1) / 5 + 1 = 2 and place (7
            // - 1) % 5 + 1 = 2, hence the frame ending in 2_2.
            EXPECT_FLOAT_EQ(icon->getPositionX(), 0.675f * frameSize("main_enemy_hp_icon_2_2.png").width);
        }
    EXPECT_TRUE(iconFound);

    eng::Menu* pause = scene->getPauseMenu();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getPosition(), eng::Vec2(30.f, midY));
    // The button is visible but dead until play starts; the first touch up enables it.
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagBestBanner), nullptr);
}

TEST_F(SceneTest, EndlessHudShowsTheScoreAndHidesTheBannerPastTheRightEdge) {
    TestScene* scene = run(GameModeEndless);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getEnemyHp(), 100);
    eng::Label* label = scene->getScoreEndlessLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "0");
    const eng::Rect box = label->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMaxX(), 310.f);
    EXPECT_FLOAT_EQ(box.getMaxY(), 470.f);
    // Endless has no gauge, so the pause button lines up with the middle of the score label
    // instead.
    EXPECT_EQ(scene->getPauseMenu()->getPosition(), eng::Vec2(30.f, box.getMidY()));

    eng::Node* banner = scene->getChildByTag(GameScene::kTagBestBanner);
    ASSERT_NE(banner, nullptr);
    // The banner waits with its left edge at 320, just outside the view, and its top touching the
    // bottom of the score label.
    EXPECT_FLOAT_EQ(banner->getBoundingBox().getMinX(), 320.f);
    EXPECT_FLOAT_EQ(banner->getBoundingBox().getMaxY(), box.getMinY());
    EXPECT_EQ(scene->getScoreLabel(), nullptr);
}

struct LayerCase {
    const char* name;
    GameMode mode;
    bool tutorial;
    // A plain function pointer is enough because the lambdas in the rows capture nothing. Each one
    // asks for the single layer that its row expects.
    bool (*isExpected)(const GameScene*);
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class MatchLayerChoiceTest : public SceneTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(MatchLayerChoiceTest, FollowsModeAndPendingTutorial) {
    const LayerCase& c = GetParam();
    PrivateUserDefault::setCurrentStage(2);
    // Both tutorial flags are written for every row, so only the flag of the row's own mode can be
    // on and nothing left in the stored settings decides the layer.
    PrivateUserDefault::setShowTutorial(c.mode != GameModeEndless && c.tutorial);
    PrivateUserDefault::setShowEndlessTutorial(c.mode == GameModeEndless && c.tutorial);
    TestScene* scene = run(c.mode, true);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(c.isExpected(scene));
    ASSERT_NE(scene->getInputLayer(), nullptr);
    // The cast converts the scene to its InputHost base, so that both sides are compared as the
    // same pointer type.
    EXPECT_EQ(scene->getInputLayer()->getInputHost(), static_cast<InputHost*>(scene));
    // A pending tutorial starts at once, with every touch going to the tutorial.
    EXPECT_EQ(scene->getIsGameStart(), c.tutorial);
    EXPECT_EQ(scene->getInputLayer()->getIsNotGameLayer(), c.tutorial);
    // The prompt and the tutorial exclude each other: a match that has already started must not
    // ask for a tap.
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagTapStart) != nullptr, !c.tutorial);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, MatchLayerChoiceTest,
    ::testing::Values(
        LayerCase{"Story", GameModeStory, false, [](const GameScene* s) { return s->getGameLayer3() != nullptr; }},
        LayerCase{"StoryTutorial", GameModeStory, true, [](const GameScene* s) { return s->getGameLayer2() != nullptr; }},
        LayerCase{"Endless", GameModeEndless, false,
                  [](const GameScene* s) { return s->getGameLayerEndless() != nullptr; }},
        LayerCase{"EndlessTutorial", GameModeEndless, true,
                  [](const GameScene* s) { return s->getGameLayerEndlessTutorial() != nullptr; }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SceneTest, FirstTouchUpStartsPlayAndOpensThePauseButton) {
    PrivateUserDefault::setCurrentStage(3);
    TestScene* scene = run(GameModeStory);
    ASSERT_NE(scene, nullptr);
    // Stage 3 has no boss, so the music already plays here; on a boss stage it waits for the
    // cut-in to end.
    EXPECT_EQ(audio()->getBackgroundMusicPath().find("BGM_InGame.mp3") != std::string::npos, true);
    ASSERT_NE(scene->getChildByTag(GameScene::kTagTapStart), nullptr);
    eng::Node* pulse = scene->getChildByTag(GameScene::kTagTapStartPulse);
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->getPosition(), eng::Vec2(160.f, 240.f));
    EXPECT_FALSE(scene->getIsGameStart());

    // A touch that only goes down starts nothing; its end does.
    harness.touchDown(0, {160.f, 200.f});
    harness.step();
    EXPECT_EQ(scene->layer()->starts, 0);
    harness.touchUp(0, {160.f, 200.f});
    harness.step();

    EXPECT_TRUE(scene->getIsGameStart());
    EXPECT_EQ(scene->layer()->starts, 1);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagTapStart), nullptr);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagTapStartPulse), nullptr);
    EXPECT_TRUE(scene->getPauseMenu()->isEnabled());
    // A second tap during play must not start the layer again, so the count stays at 1.
    tapToStart();
    EXPECT_EQ(scene->layer()->starts, 1);
}

struct HitsCase {
    const char* name;
    int base;
    std::vector<long long> hits;
    // Needs one entry for each hit, because the test reads both lists with the same index.
    std::vector<float> meter;  // after each hit
};

void PrintTo(const HitsCase& c, std::ostream* os) { *os << c.name; }

class StoryHitsTest : public SceneTest, public ::testing::WithParamInterface<HitsCase> {};

// Each hit lowers the meter by its share of the base, cut to a whole percent. With base 7 a hit of
// 2 is 28.57 percent, so 28 is taken: 100, 72, 44, 16. The fourth hit finishes the opponent and
// sets the meter to 0 rather than to 16 - 28.
TEST_P(StoryHitsTest, MeterDropsByTheTruncatedShareOfTheBase) {
    const HitsCase& c = GetParam();
    TestScene* scene = run(GameModeStory);
    ASSERT_NE(scene, nullptr);
    // Without a base there is no share to take, so the opponent gets 2 points of its own: the
    // first hit leaves the meter at 100 and the second, which brings it down, empties it.
    const int hp = c.base > 0 ? c.base : 2;
    scene->setEnemyHp(hp);
    scene->setEnemyHpBase(c.base);
    scene->addScore(1);  // before the start: nothing
    EXPECT_EQ(scene->getEnemyHp(), hp);
    tapToStart();
    for (std::size_t i = 0; i < c.hits.size(); ++i) {
        scene->addScore(c.hits[i]);
        EXPECT_FLOAT_EQ(scene->getScoreLabel()->getPercentage(), c.meter[i]) << "hit " << i + 1;
    }
    // Once the opponent is down further hits change nothing; the story keeps no score.
    const int left = scene->getEnemyHp();
    // Compared with the value read just before and not with 0, since the last hit may exceed what
    // is left: Base7DoubleHit deals 8 against 7.
    scene->addScore(1);
    EXPECT_EQ(scene->getEnemyHp(), left);
    EXPECT_EQ(scene->getScore(), 0);
}

// One point of 30 is 3.33 percent, cut to 3, so the meter reads 97, 94 and so on down to 13 after
// 29 hits. The lost fractions never add up; the last hit jumps from 13 straight to 0, which is why
// that entry is added by hand.
HitsCase thirtyHits() {
    HitsCase c{"Base30", 30, std::vector<long long>(30, 1), {}};
    for (int i = 1; i < 30; ++i) c.meter.push_back(100.f - 3.f * static_cast<float>(i));
    c.meter.push_back(0.f);
    return c;
}

INSTANTIATE_TEST_SUITE_P(Hits, StoryHitsTest,
                         ::testing::Values(thirtyHits(), HitsCase{"Base7DoubleHit", 7, {2, 2, 2, 2}, {72.f, 44.f, 16.f, 0.f}},
                                           HitsCase{"NoBase", 0, {1, 1}, {100.f, 0.f}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SceneTest, EndlessNewBestBannerSlidesInOnceWhenTheBestIsPassed) {
    // The best of 3 is stored before the scene is created, so the scene can pick it up at any
    // point from its creation on.
    PrivateUserDefault::setEndlessBestScore(1, 3);
    TestScene* scene = run(GameModeEndless);
    ASSERT_NE(scene, nullptr);
    tapToStart();
    eng::Node* banner = scene->getChildByTag(GameScene::kTagBestBanner);
    for (int i = 0; i < 3; ++i) scene->addScore(1);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 0u);  // equal to the best is no new best
    scene->addScore(1);
    EXPECT_EQ(scene->getScoreEndlessLabel()->getString(), "4");
    harness.advance(0.6f);
    // By now the banner has moved left by its own width, which puts its right edge at 320, flush
    // with the edge it came from.
    EXPECT_NEAR(banner->getPositionX(), 320.f - banner->getContentSize().width, 0.01f);
    // Some 1.8 seconds after the fourth point the banner has faded out as well, so any action
    // found later would be a second showing.
    harness.advance(1.2f);
    EXPECT_EQ(banner->getOpacity(), 0);
    // The fifth point is also above the stored best, but the banner is shown only for the first
    // one that passes it.
    scene->addScore(1);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(scene->getScore(), 5);
}

TEST_F(SceneTest, EndlessTutorialNeverShowsTheNewBestBanner) {
    PrivateUserDefault::setShowEndlessTutorial(true);
    TestScene* scene = run(GameModeEndless);
    ASSERT_NE(scene, nullptr);
    // No tap is needed: a pending tutorial starts the match itself, and points before the start
    // would not count.
    ASSERT_TRUE(scene->getIsGameStart());
    scene->addScore(1);
    EXPECT_EQ(scene->getScore(), 1);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagBestBanner)->getNumberOfRunningActions(), 0u);
}

struct BossCase {
    const char* name;
    int stage;
    int group;
    int place;
};

void PrintTo(const BossCase& c, std::ostream* os) { *os << c.name; }

class BossCutInTest : public SceneTest, public ::testing::WithParamInterface<BossCase> {};

// While the cut-in runs, touches are off, the music is silent and a flame effect loops. When it
// ends, all three have to be undone, or the match could not be started or would keep the flame
// sounding.
TEST_P(BossCutInTest, HoldsInputAndMusicForFourAndAHalfSeconds) {
    const BossCase& c = GetParam();
    PrivateUserDefault::setCurrentStage(c.stage);
    TestScene* scene = run(GameModeStory);
    ASSERT_NE(scene, nullptr);
    InputLayer* input = scene->getInputLayer();
    eng::Node* banner = scene->getChildByTag(GameScene::kTagCutIn);
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(input->isTouchEnabled());
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    const auto effects = audio()->getCalls("playEffect");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_NE(effects[1].path.find("SE_Flame_Loop.mp3"), std::string::npos);
    // The id is kept so that the end of the cut-in can be tied to this very loop and not to some
    // other effect being stopped.
    const unsigned flame = effects[1].id;
    // The prompt is up beneath the banner, but taps do not reach the input.
    EXPECT_NE(scene->getChildByTag(GameScene::kTagTapStart), nullptr);
    tapToStart();
    EXPECT_FALSE(scene->getIsGameStart());

    eng::Node* title = banner->getChildByTag(4);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getOpacity(), 0);
    EXPECT_NE(banner->getChildByTag(2), nullptr);  // the boss
    // The title starts fully transparent and must be opaque and at its normal size within 0.9
    // seconds.
    harness.advance(0.9f);
    EXPECT_EQ(title->getOpacity(), 255);
    EXPECT_FLOAT_EQ(title->getScale(), 1.f);

    // Together with the 0.9 seconds above this makes 4.6, just past the four and a half that the
    // cut-in lasts.
    harness.advance(3.7f);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagCutIn), nullptr);
    EXPECT_TRUE(input->isTouchEnabled());
    bool flameStopped = false;
    for (const auto& call : audio()->getCalls("stopEffect")) flameStopped |= call.id == flame;
    EXPECT_TRUE(flameStopped);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_NE(audio()->getBackgroundMusicPath().find("BGM_InGame.mp3"), std::string::npos);
    // The same tap that was swallowed during the cut-in now starts the match, so the prompt
    // beneath the banner was still waiting.
    tapToStart();
    EXPECT_TRUE(scene->getIsGameStart());
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossCutInTest,
                         ::testing::Values(BossCase{"Stage5", 5, 1, 5}, BossCase{"Stage50", 50, 10, 5}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SceneTest, BossStageWithoutItsBannerStillGivesInputAndMusic) {
    // Stage 10 is a boss stage, but without these frames no banner can be built. Input and music
    // normally return when the cut-in ends, so the scene has to release them itself when there is
    // none.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("main_cut_in.plist");
    PrivateUserDefault::setCurrentStage(10);
    TestScene* scene = run(GameModeStory);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagCutIn), nullptr);
    EXPECT_TRUE(scene->getInputLayer()->isTouchEnabled());
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

}  // namespace
}  // namespace scene_test

namespace scene_test {
namespace {

class MissingPicturesTest : public SceneTest, public ::testing::WithParamInterface<GameMode> {};

TEST_P(MissingPicturesTest, MatchIsStillPlayedWithoutItsHud) {
    // Runs after the fixture's setup and before the scene is created, so every sprite frame the
    // HUD asks for is missing.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    PrivateUserDefault::setCurrentStage(3);
    TestScene* scene = run(GetParam());
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->layer(), nullptr);
    tapToStart();
    EXPECT_TRUE(scene->getIsGameStart());
    // Gives the story opponent points and a base, so that the hit below gets as far as the meter
    // update with no gauge picture to draw. One hit of 5 leaves the match undecided, and pausing
    // is still tested in the middle of play.
    scene->setEnemyHp(5);
    scene->setEnemyHpBase(5);
    scene->addScore(1);
    scene->pauseGame(false);
    EXPECT_TRUE(harness.director()->isPaused());
    // The match goes on without its pictures, but not silently: the log has to say what the scene
    // could not find.
    EXPECT_TRUE(harness.logs().contains("GameScene: no"));
}

INSTANTIATE_TEST_SUITE_P(Modes, MissingPicturesTest, ::testing::Values(GameModeStory, GameModeEndless),
                         [](const auto& row) { return row.param == GameModeStory ? "Story" : "Endless"; });

}  // namespace
}  // namespace scene_test
