// The first-play story layer: the introduction advancing on taps and the drag under the
// demonstration ball, the hand-over to the tap-to-start prompt, the result tutorial's card, gift
// and chance hand-over by the stored progress, and the short-screen positions.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Input/InputLayer.h"
#include "Match/Story/GameLayer02.h"
#include "Match/GameScene.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"
#include "engine/nodes/Scene.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "harness/EngineHarness.h"

namespace {

// Drives the first-play tutorial with simulated touches and stepped frames, then reads back the
// layer's step number, its child nodes and the stored settings. The scene subclass records the
// end-of-game call, and the host class holds the harness and node pointers that the fixtures
// share. host() has to run first, because the other helpers use the pointers it fills.
// toLandedBall() leads from step 1 to the landed ball in step 2, and throughIntroduction() goes on
// to step 6, where the result tests end the match themselves.
class TutorialScene : public GameScene {
public:
    static TutorialScene* create() {
        auto* scene = new (std::nothrow) TutorialScene();
        return eng::finishCreate(scene, scene && scene->initWithGameMode(GameModeStory));
    }
    // Keeps the flag instead of running the base class's ending, so a test can check both the
    // value and the number of calls.
    void gameEnd(bool flag) override { ends.push_back(flag); }
    std::vector<bool> ends;
};

class TutorialHost {
public:
    explicit TutorialHost(eng::Size frame = {640.f, 960.f}) : harness(frame) {}

    // storedStep is the progress saved by earlier matches, not the step to begin at: whatever is
    // stored, the layer must come up at step 1, as the last assertion checks.
    void host(int storedStep = 0) {
        // Cleared first, since a reset after the setters would drop the values the scene is to
        // start from.
        eng::UserDefault::getInstance()->resetForTests();
        PrivateUserDefault::setShowTutorial(true);
        PrivateUserDefault::setCurrentStage(1);
        PrivateUserDefault::setTutorialStep(storedStep);
        auto* cache = eng::SpriteFrameCache::getInstance();
        for (const char* sheet : {"main_gameimage1.plist", "main_gameimage2.plist", "main_gameimage3.plist",
                                  "main_select.plist", "main_back.plist", "main_tutorial.plist",
                                  "enemy/enemy_1.plist"})
            cache->addSpriteFramesWithFile(sheet);
        eng::sys::srand48(7);
        scene = TutorialScene::create();
        // gtest's ASSERT macros need a function returning void, and a failure here leaves host()
        // only, not the test that called it.
        ASSERT_NE(scene, nullptr);
        harness.director()->runWithScene(scene);
        harness.step(2);
        layer = scene->getGameLayer2();
        ASSERT_NE(layer, nullptr);
        player = layer->getChildByTag<PlayerSprite*>(GameLayer03::kTagPlayer);
        opponent = layer->getChildByTag<EnemySprite*>(GameLayer03::kTagOpponent);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(opponent, nullptr);
        ASSERT_EQ(layer->getTutorialStep(), 1);
    }

    // Away from the result panel's close button.
    void tap() {
        harness.tap({30.f, 300.f});
        harness.step();
    }
    eng::Node* child(int tag) const { return layer->getChildByTag(tag); }
    float cx() const { return VisibleRect::center().x; }
    float cy() const { return VisibleRect::center().y; }

    // Steps 1 and 2 up to the landed demonstration ball.
    void toLandedBall() {
        harness.advance(1.3f);
        tap();
        ASSERT_EQ(layer->getTutorialStep(), 2);
        harness.advance(1.2f);
        ASSERT_NE(child(GameLayer02::kTagDemoBall), nullptr);
        // A quarter of the way across: on the 320 wide view cx() is 160, so the ball waits at 80.
        ASSERT_EQ(child(GameLayer02::kTagDemoBall)->getPositionX(), cx() / 2.f);
    }
    // Drags the player left from x in the given number of moves of dx.
    void drag(float x, float dx, int moves) {
        // The finger is still down when drag() returns, so the caller has to send the touchUp for
        // id 1.
        harness.touchDown(1, {x, 100.f});
        harness.step();
        for (int i = 1; i <= moves; ++i) {
            // Positions count from the start x, not from the previous move: from 200 with dx -10,
            // two moves give 190 and 180.
            harness.touchMove(1, {x + dx * static_cast<float>(i), 100.f});
            harness.step();
        }
    }
    // The whole introduction, ending in the second start of play.
    void throughIntroduction() {
        toLandedBall();
        // Twenty moves of -20 ask for 400 points, more than the whole 320 wide view, so the
        // player's starting place does not matter.
        drag(200.f, -20.f, 20);
        harness.touchUp(1, {0.f, 100.f});
        harness.step();
        ASSERT_EQ(layer->getTutorialStep(), 3);
        // The waits outlast the time in which a step ignores taps: 1.3 s for step 3, 0.3 s for
        // step 4, and 0.6 s for the prompt of step 5, which drops touches for its first half
        // second.
        harness.advance(1.3f);
        tap();
        harness.advance(0.3f);
        tap();
        ASSERT_EQ(layer->getTutorialStep(), 5);
        harness.advance(0.6f);
        tap();
        ASSERT_EQ(layer->getTutorialStep(), 6);
    }

    eng::test::EngineHarness harness;
    TutorialScene* scene = nullptr;
    GameLayer02* layer = nullptr;
    PlayerSprite* player = nullptr;
    EnemySprite* opponent = nullptr;
};

class TutorialTest : public ::testing::Test, public TutorialHost {};

TEST_F(TutorialTest, IntroductionAdvancesOnlyOnTapsAfterEachStepIsPresented) {
    host();
    EXPECT_TRUE(layer->getIsTutorialBusy());
    ASSERT_NE(child(GameLayer02::kTagCardText), nullptr);
    harness.advance(0.5f);
    tap();
    EXPECT_EQ(layer->getTutorialStep(), 1);
    harness.advance(0.8f);
    ASSERT_NE(child(GameLayer02::kTagFinger), nullptr);
    EXPECT_EQ(child(GameLayer02::kTagCardText)->getPosition(), eng::Vec2(cx(), cy()));

    // Read before the serve, as returning the demonstration ball costs the opponent exactly one
    // point.
    const int hp = scene->getEnemyHp();
    tap();
    EXPECT_EQ(layer->getTutorialStep(), 2);
    EXPECT_EQ(child(GameLayer02::kTagFinger), nullptr);
    // The serve launches none of the pooled balls.
    for (const BallSprite* ball : layer->getRealBalls()) EXPECT_FALSE(ball->isVisible());

    // A touch before the ball has landed moves nobody.
    const float startX = player->getPositionX();
    // Well short of the 1.2 s that toLandedBall() allows for the landing; the further second after
    // the release takes the ball past it.
    harness.advance(0.5f);
    drag(200.f, -30.f, 3);
    EXPECT_EQ(player->getPositionX(), startX);
    harness.touchUp(1, {110.f, 100.f});
    harness.advance(1.f);

    // A short drag leaves the player where it stopped with the shadow under it.
    drag(200.f, -10.f, 2);
    harness.touchUp(1, {180.f, 100.f});
    harness.step();
    // Movement is one to one: the finger went from 200 to 180, so the player moves 20.
    EXPECT_FLOAT_EQ(player->getPositionX(), startX - 20.f);
    EXPECT_FLOAT_EQ(child(GameLayer03::kTagPlayerShadow)->getPositionX(), player->getPositionX());
    EXPECT_EQ(layer->getTutorialStep(), 2);

    drag(200.f, -10.f, 40);
    // The step changes during the drag, with the finger still down.
    EXPECT_EQ(layer->getTutorialStep(), 3);
    EXPECT_LE(player->getPositionX(), cx() / 2.f);
    harness.touchUp(1, {0.f, 100.f});
    harness.step(2);
    EXPECT_EQ(scene->getEnemyHp(), hp - 1);
    tap();
    EXPECT_EQ(layer->getTutorialStep(), 3);
    harness.advance(1.2f);
    EXPECT_EQ(child(GameLayer02::kTagDemoBall), nullptr);
    ASSERT_NE(child(GameLayer02::kTagFinger), nullptr);
    tap();
    EXPECT_EQ(layer->getTutorialStep(), 4);
    // Step 4 has only just begun, so this second tap is dropped; after 0.3 s the same tap counts.
    tap();
    EXPECT_EQ(layer->getTutorialStep(), 4);
    harness.advance(0.3f);
    tap();
    EXPECT_EQ(layer->getTutorialStep(), 5);
    // Reaching the prompt raises the stored progress from 0 to 1. The prompt hangs on the scene,
    // not on the layer.
    EXPECT_EQ(PrivateUserDefault::getTutorialStep(), 1);
    EXPECT_NE(scene->getChildByTag(GameScene::kTagTapStart), nullptr);
    EXPECT_EQ(child(GameLayer02::kTagCardText), nullptr);

    // Touches within half a second change nothing; the next one starts play.
    harness.advance(0.3f);
    tap();
    EXPECT_EQ(layer->getTutorialStep(), 5);
    EXPECT_FALSE(layer->getIsStarted());
    // The two waits of 0.3 s pass the half second only together, so a dropped tap must not restart
    // the wait.
    harness.advance(0.3f);
    tap();
    EXPECT_EQ(layer->getTutorialStep(), 6);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagTapStart), nullptr);
    harness.advance(1.7f);
    EXPECT_TRUE(layer->getIsStarted());
    EXPECT_TRUE(layer->getRealBalls().at(0)->getIsFlying());
}

// --- the result tutorial -------------------------------------------------------------------

struct ResultCase {
    const char* name;
    int storedAtStart;
    // Whether the card text is there as soon as the result opens.
    bool card5;
    bool menuEnabled;
    int storedAfter;
    // Whether a tap leads to step 8 and its gift; otherwise the step stays at 7.
    bool tapGivesCard6;
};
// gtest finds this overload by argument-dependent lookup and prints the case name on a failure
// instead of the raw bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class TutorialResultTest : public ::testing::TestWithParam<ResultCase>, public TutorialHost {};

TEST_P(TutorialResultTest, StoredProgressDecidesTheResultTutorial) {
    const ResultCase& c = GetParam();
    host(c.storedAtStart);
    throughIntroduction();
    // Read after the introduction, so only a play counted by the result itself would change it.
    const int plays = PrivateUserDefault::getPlayCount();
    DataHelper::getInstance()->setTotalTimer(200.f);
    // The win adds 5, which gives 20. That stays under 30, where the match's own count-up opens a
    // chance game, so the one seen below comes from the tutorial.
    PrivateUserDefault::setDiamond(15);
    layer->setIsGameOver(true);
    layer->gameEnd(true);
    EXPECT_EQ(layer->getTutorialStep(), 7);
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), plays);
    EXPECT_EQ(layer->getVideoButton(), nullptr);
    EXPECT_EQ(layer->getMovieSprite(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getTutorialStep(), c.storedAfter);
    EXPECT_EQ(layer->getResultMenu()->isEnabled(), c.menuEnabled);
    EXPECT_EQ(child(GameLayer02::kTagCardText) != nullptr, c.card5);
    harness.advance(1.5f);
    EXPECT_FLOAT_EQ(DataHelper::getInstance()->getTotalTimer(), 200.f);
    ASSERT_EQ(PrivateUserDefault::getDiamond(), 20);

    std::vector<std::string> shown;
    tap();
    EXPECT_EQ(layer->getTutorialStep(), c.tapGivesCard6 ? 8 : 7);
    // The label is read before each step and only changes are kept, which reduces 90 frames to the
    // distinct amounts. The gift of 30 is counted in threes, so 20 reaches 50 in ten changes.
    for (int frame = 0; frame < 90; ++frame) {
        const std::string s = layer->getDiamondLabel()->getString();
        if (shown.empty() || shown.back() != s) shown.push_back(s);
        harness.step();
    }
    const std::vector<std::string> counted{"20", "23", "26", "29", "32", "35", "38", "41", "44", "47", "50"};
    EXPECT_EQ(shown, c.tapGivesCard6 ? counted : std::vector<std::string>{"20"});
    EXPECT_EQ(PrivateUserDefault::getDiamond(), c.tapGivesCard6 ? 50 : 20);
    EXPECT_FALSE(layer->getIsTutorialBusy());
    if (!c.tapGivesCard6) return;

    tap();
    EXPECT_EQ(layer->getTutorialStep(), 9);
    EXPECT_NE(child(GameLayer03::kTagChanceBanner), nullptr);
    EXPECT_FALSE(layer->getInputLayer()->isTouchEnabled());
    harness.advance(2.f);
    EXPECT_NE(scene->getChildByTag(GameScene::kTagGacha), nullptr);
}

// FirstMatch goes from 0 to 1 in the introduction and to 2 at the result. The other rows keep
// their value: 2 loses the card but still gets the gift, 3 gets neither. The names become test
// name suffixes, where gtest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Progress, TutorialResultTest,
                         ::testing::Values(ResultCase{"FirstMatch", 0, true, false, 2, true},
                                           ResultCase{"StartedBefore", 2, false, true, 2, true},
                                           ResultCase{"Finished", 3, false, true, 3, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// Both the match reward's count-up and the tutorial's step 9 can open the chance game. When the
// first has done so, the second may only advance the step.
TEST_F(TutorialTest, StepNineLeavesAChanceGameAlreadyUnderWayAlone) {
    host();
    throughIntroduction();
    // 25 plus the win's 5 is exactly 30, which sets off the match's chance game; the gift of 30
    // then makes 60.
    PrivateUserDefault::setDiamond(25);
    layer->setIsGameOver(true);
    layer->gameEnd(true);
    harness.advance(0.8f);
    tap();
    ASSERT_EQ(layer->getTutorialStep(), 8);
    // The match count-up reaches 30 and hands over to its own chance game.
    harness.advance(0.3f);
    ASSERT_NE(child(GameLayer03::kTagChanceBanner), nullptr);
    harness.advance(1.f);
    ASSERT_FALSE(layer->getIsTutorialBusy());
    ASSERT_EQ(PrivateUserDefault::getDiamond(), 60);
    // A resume switches input back on before the chance game has opened.
    layer->getInputLayer()->setTouchEnabled(true);
    tap();
    ASSERT_EQ(layer->getTutorialStep(), 9);
    // getChildByTag() gives a single node even when two carry the tag, so a duplicate shows only
    // by counting the children.
    auto tagged = [](const eng::Node* parent, int tag) {
        int n = 0;
        for (const eng::Node* node : parent->getChildren())
            if (node->getTag() == tag) ++n;
        return n;
    };
    EXPECT_EQ(tagged(layer, GameLayer03::kTagChanceBanner), 1);
    harness.advance(2.5f);
    EXPECT_EQ(tagged(scene, GameScene::kTagGacha), 1);
    EXPECT_EQ(child(GameLayer03::kTagChanceBanner), nullptr);
}

// The touch goes down before play starts, so the layer does not report itself as touched, yet
// later moves of that same touch must still drag the player.
TEST_F(TutorialTest, TouchBegunWhileAnItemHoldsTheServeDragsOncePlayStarts) {
    host();
    PrivateUserDefault::setPowerDown(1);
    PrivateUserDefault::setIsUsingSuperPower(1);
    throughIntroduction();
    ASSERT_FALSE(layer->getIsStarted());
    harness.touchDown(1, {100.f, 100.f});
    harness.step();
    // Longer than the 1.7 s that the plain introduction needs, as the items set above hold the
    // serve back.
    harness.advance(3.2f);
    ASSERT_TRUE(layer->getIsStarted());
    ASSERT_FALSE(layer->getIsTouching());
    const float before = player->getPositionX();
    harness.touchMove(1, {200.f, 100.f});
    harness.step();
    EXPECT_NE(player->getPositionX(), before);
    harness.touchUp(1, {200.f, 100.f});
}

// The story layer takes the tutorial sheet with it when it goes; the tutorial layer leaves it cached.
TEST_F(TutorialTest, LeavingKeepsTheTutorialSheetCached) {
    host();
    auto* cache = eng::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->isSpriteFramesWithFileLoaded("main_tutorial.plist"));
    harness.director()->replaceScene(eng::Scene::create());
    harness.step(3);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("main_tutorial.plist"));
    // The backdrop sheet is the control: its absence shows that the old layer's release really ran
    // and passed over the tutorial sheet.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("main_back.plist"));
}

TEST_F(TutorialTest, QuickCloseStillStoresTheMatchReward) {
    // With progress 3 there is no result card and the menu is enabled from the start, so the panel
    // can be closed after only 0.35 s.
    host(3);
    throughIntroduction();
    PrivateUserDefault::setDiamond(10);
    layer->setIsGameOver(true);
    layer->gameEnd(true);
    harness.advance(0.35f);
    const eng::Node* close = layer->getCloseButton();
    ASSERT_NE(close, nullptr);
    const eng::Size size = close->getContentSize();
    // The button's centre is in its own coordinates and has to be converted to world space for the
    // harness. The tap() helper would miss, as its point avoids this button.
    harness.tap(close->convertToWorldSpace({size.width / 2.f, size.height / 2.f}));
    harness.step();
    ASSERT_EQ(scene->ends, std::vector<bool>{false});
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);
}

// --- short screen --------------------------------------------------------------------------

struct ScreenCase {
    const char* name;
    eng::Size frame;
    // The finger's y position in multiples of its own bounding box height.
    float fingerHeights;
    // On the tall view cy() is 240, so 0.65 puts the card at 156; on the short one it is 213.5,
    // and 0.5 gives 106.75.
    float card5;  // of cy
    float card6;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class TutorialScreenTest : public ::testing::TestWithParam<ScreenCase>, public TutorialHost {
public:
    // The view size is needed while the harness is being built, so it goes through the base
    // constructor; gtest sets the parameter before it constructs the fixture.
    TutorialScreenTest() : TutorialHost(GetParam().frame) {}
};

TEST_P(TutorialScreenTest, FingerAndResultCardsSitByTheScreenHeight) {
    const ScreenCase& c = GetParam();
    host();
    // Ties the row to its screen: factor 1 goes with the view 427 high and with no other, so a
    // wrong set-up stops here.
    ASSERT_EQ(VisibleRect::top().y == 427.f, c.fingerHeights == 1.f);
    harness.advance(1.3f);
    const eng::Node* finger = child(GameLayer02::kTagFinger);
    ASSERT_NE(finger, nullptr);
    EXPECT_FLOAT_EQ(finger->getPositionY(), c.fingerHeights * finger->getBoundingBox().size.height);

    throughIntroduction();
    PrivateUserDefault::setDiamond(0);
    layer->setIsGameOver(true);
    // A lost match this time, so the cards must not depend on winning.
    layer->gameEnd(false);
    harness.advance(0.8f);
    EXPECT_FLOAT_EQ(child(GameLayer02::kTagCardText)->getPositionY(), c.card5 * cy());
    EXPECT_FLOAT_EQ(child(GameLayer02::kTagCardText)->getPositionX(), cx());
    tap();
    harness.advance(0.3f);
    EXPECT_FLOAT_EQ(child(GameLayer02::kTagCardBack)->getPositionY(), c.card6 * cy());
}

INSTANTIATE_TEST_SUITE_P(Screens, TutorialScreenTest,
                         ::testing::Values(ScreenCase{"Tall", {640.f, 960.f}, 2.f, 0.65f, 0.75f},
                                           ScreenCase{"Short", {640.f, 854.f}, 1.f, 0.5f, 0.65f}),
                         [](const auto& row) { return std::string(row.param.name); });

// The tutorial's gift is the layer's reward however it is reached, also through the story layer.
TEST_F(TutorialTest, TheGiftAnswersTheStoryLayersRewardCall) {
    host();
    PrivateUserDefault::setDiamond(4);
    GameLayer03& story = *layer;
    // Called through the base type, so the tutorial's reward is reached only by virtual dispatch:
    // 4 becomes 34.
    story.onVideoComplete();
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 4 + GameLayer02::kTutorialReward);
}

}  // namespace
