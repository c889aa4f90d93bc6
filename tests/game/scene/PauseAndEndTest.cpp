// Pausing a match, leaving it for the title, and its end: records, progress and the next screen.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Match/GameBonusLayer.h"
#include "Match/PauseLayer.h"
#include "Screens/ClearLayer.h"
#include "Screens/SelectLayer.h"
#include "Screens/TitleLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/director/Transition.h"
#include "game/scene/SceneFixture.h"

namespace scene_test {
namespace {

// Drives a match scene into a pause, a forfeit or an end, then reads the result back from the
// scene, the audio call log, the saved defaults and the director. Most cases build the scene with
// run() and need a first tap before play counts as started, so stored stages and tables are
// written before the scene exists. A scene change shows as a TransitionFade running after the next
// director step, and its in-scene tells which screen follows. The parameterised suites feed rows
// of numbers through one body for the endless best table and for story progress. The last cases
// cover a match already decided and the chance game opened inside a match.
class PauseTest : public SceneTest {
protected:
    // Stores stage 3 before the scene is built, whatever the mode, so a caller that needs another
    // stage has to store it again afterwards. Returns null when the scene could not be made, which
    // is why callers assert on it first.
    TestScene* startedMatch(GameMode mode = GameModeStory) {
        PrivateUserDefault::setCurrentStage(3);
        TestScene* scene = run(mode);
        if (scene) tapToStart();
        return scene;
    }
    // Looked up afresh on each call, so a closed overlay reads as null and no stale pointer is
    // kept.
    PauseLayer* overlay(const GameScene* scene) const { return scene->getChildByTag<PauseLayer*>(GameScene::kTagPause); }
    // Gives null when either the overlay or its menu is absent, so a test can assert on the button
    // instead of crashing on the way to it.
    eng::Node* button(const GameScene* scene, int tag) const {
        PauseLayer* layer = overlay(scene);
        return layer && layer->getMenu() ? layer->getMenu()->getChildByTag(tag) : nullptr;
    }
};

TEST_F(PauseTest, PauseButtonFreezesTheMatchAndBackToGameResumesIt) {
    TestScene* scene = startedMatch();
    ASSERT_NE(scene, nullptr);
    eng::Node* pauseButton = scene->getPauseMenu()->getChildren().front();
    press(pauseButton);

    ASSERT_NE(overlay(scene), nullptr);
    EXPECT_EQ(overlay(scene)->getDelegate(), scene);
    EXPECT_TRUE(harness.director()->isPaused());
    EXPECT_TRUE(audio()->isBackgroundMusicPaused());
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
    EXPECT_FALSE(scene->getInputLayer()->isTouchEnabled());
    // A second pause (the app leaving, say) adds no second overlay.
    scene->pauseGame(false);
    std::size_t overlays = 0;
    // Each comparison adds 0 or 1, so the sum is the number of children carrying the pause tag.
    for (eng::Node* child : scene->getChildren()) overlays += child->getTag() == GameScene::kTagPause;
    EXPECT_EQ(overlays, 1u);

    // Touches still work while the director is paused: the overlay's button answers.
    ASSERT_NE(button(scene, PauseLayer::kTagBackToGame), nullptr);
    // A sound started by hand under the overlay, so its id can be checked: the press must silence
    // it, while the button's own SE_Enter.mp3 is the last effect played.
    const unsigned effect = audio()->playEffect("SE_Cheer.mp3", true);
    press(button(scene, PauseLayer::kTagBackToGame));
    EXPECT_FALSE(audio()->isEffectPlaying(effect));
    // back() on an empty list is undefined, so the list is checked first.
    ASSERT_FALSE(audio()->getCalls("playEffect").empty());
    EXPECT_NE(audio()->getCalls("playEffect").back().path.find("SE_Enter.mp3"), std::string::npos);
    EXPECT_EQ(overlay(scene), nullptr);
    EXPECT_FALSE(harness.director()->isPaused());
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_NE(audio()->getBackgroundMusicPath().find("BGM_InGame.mp3"), std::string::npos);
    EXPECT_TRUE(scene->getPauseMenu()->isEnabled());
    EXPECT_TRUE(scene->getInputLayer()->isTouchEnabled());
    EXPECT_FALSE(scene->getIsGameOver());
}

TEST_F(PauseTest, PauseButtonIsDeadBeforeTheStart) {
    PrivateUserDefault::setCurrentStage(3);
    TestScene* scene = run(GameModeStory);
    ASSERT_NE(scene, nullptr);
    // The tap falls through the disabled button and starts the match instead.
    press(scene->getPauseMenu()->getChildren().front());
    EXPECT_EQ(overlay(scene), nullptr);
    EXPECT_FALSE(harness.director()->isPaused());
    EXPECT_TRUE(scene->getIsGameStart());
}

TEST_F(PauseTest, BackToTitleForfeitsTheMatchAndFadesToTheTitle) {
    TestScene* scene = startedMatch(GameModeEndless);
    ASSERT_NE(scene, nullptr);
    // A score above zero gives the last check its meaning: with 0 points the best score would read
    // 0 even if the forfeit had been recorded.
    scene->addScore(40);
    scene->pauseGame(false);
    harness.step();
    eng::Node* toTitle = button(scene, PauseLayer::kTagBackToTitle);
    ASSERT_NE(toTitle, nullptr);
    // Counts music starts of any track so far. The press must add exactly two, the later one
    // leaving BGM_Title.mp3 as the current track.
    const std::size_t titleTunes = audio()->getCalls("playBackgroundMusic").size();
    press(toTitle);

    EXPECT_TRUE(scene->getIsGameOver());
    EXPECT_FALSE(harness.director()->isPaused());
    EXPECT_EQ(audio()->getCalls("playBackgroundMusic").size(), titleTunes + 2);
    EXPECT_NE(audio()->getBackgroundMusicPath().find("BGM_Title.mp3"), std::string::npos);
    auto* fade = dynamic_cast<eng::TransitionFade*>(harness.director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.8f);
    EXPECT_NE(dynamic_cast<TitleLayer*>(fade->getInScene()), nullptr);
    // No report at all: the forfeited 40 points reach neither the leaderboard nor the endless
    // table.
    EXPECT_TRUE(scene->reports.empty());
    EXPECT_EQ(PrivateUserDefault::getEndlessBestScore(1), 0);
}

TEST_F(SceneTest, OverlayWithoutADelegateStillClosesAndRunsItsCallable) {
    auto* host = eng::Scene::create();
    harness.director()->runWithScene(host);
    // The cast picks the delegate overload; create() also takes a callable, as used below.
    auto* plain = PauseLayer::create(static_cast<PauseDelegate*>(nullptr), false);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->getMenu(), nullptr);
    host->addChild(plain, GameScene::kTagPause, GameScene::kTagPause);
    harness.step();
    press(plain->getMenu()->getChildByTag(PauseLayer::kTagBackToGame));
    EXPECT_EQ(host->getChildByTag(GameScene::kTagPause), nullptr);

    int played = 0;
    auto* withCallable = PauseLayer::create([&played] { ++played; }, false);
    ASSERT_NE(withCallable, nullptr);
    EXPECT_EQ(withCallable->getDelegate(), nullptr);
    // Called directly with no sender, on an overlay that was never added to a scene: the callable
    // must need neither.
    withCallable->playTouched(nullptr);
    EXPECT_EQ(played, 1);
}

// --- match end ---------------------------------------------------------------------------------

using Table = std::array<long long, 3>;

// One row of the best-score test. Both tables run from rank 1 to rank 3, so rank r sits at index r
// - 1.
struct TableCase {
    const char* name;
    Table before;
    long long score;
    Table after;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

// Each row is a separate test with its own SetUp(), so the store is reset and no table carries
// over to the next row.
class BestTableTest : public SceneTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(BestTableTest, EndlessScoreTakesTheFirstLowerRank) {
    const TableCase& c = GetParam();
    for (int r = 1; r <= 3; ++r) GameScene::setBestPoint(GameModeEndless, r, c.before[r - 1]);
    TestScene* scene = run(GameModeEndless);
    ASSERT_NE(scene, nullptr);
    tapToStart();
    scene->addScore(c.score);
    auto* store = eng::UserDefault::getInstance();
    // Read after the table is seeded and just before the end, so only writes made by gameClear()
    // are counted.
    const std::size_t flushes = store->flushCount();
    scene->gameClear();
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(GameScene::getBestPoint(GameModeEndless, r), c.after[r - 1]) << r;
    // A moved table is one transaction: a kill half-way would drop the old best.
    EXPECT_EQ(store->flushCount(), flushes + (c.before == c.after ? 0 : 1));
    ASSERT_EQ(scene->reports.size(), 1u);
    // The score goes to board 2 even when no rank moves: the NothingBeaten row still reports 0.
    EXPECT_EQ(scene->reports[0], std::make_pair(c.score, 2));
    harness.step();
    auto* fade = dynamic_cast<eng::TransitionFade*>(harness.director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    EXPECT_NE(fade->getInScene()->getChildByTag<ClearLayer*>(ClearLayer::kSceneChildTag), nullptr);
}

// A rank is taken only if its value is strictly lower. With 100, 50, 0 a score of 70 passes over
// 100, takes rank 2, pushes 50 to rank 3 and drops the 0. A score of 50 does not beat the equal 50
// and lands on rank 3. A score of 0 beats nothing in an empty table, so nothing is flushed.
INSTANTIATE_TEST_SUITE_P(Tables, BestTableTest,
                         ::testing::Values(TableCase{"Second", {100, 50, 0}, 70, {100, 70, 50}},
                                           TableCase{"TieGoesBelow", {100, 50, 0}, 50, {100, 50, 50}},
                                           TableCase{"NewTop", {100, 50, 20}, 150, {150, 100, 50}},
                                           TableCase{"NothingBeaten", {0, 0, 0}, 0, {0, 0, 0}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SceneTest, BestPointOfAnUnknownModeIsZeroAndWritesNothing) {
    GameScene::setBestPoint(static_cast<GameMode>(7), 1, 9);
    EXPECT_EQ(GameScene::getBestPoint(static_cast<GameMode>(7), 1), 0);
    // Reading the three known modes shows that the unknown one did not fall through into another
    // mode's table.
    for (GameMode mode : {GameModeStory, GameModePremium, GameModeEndless}) EXPECT_EQ(GameScene::getBestPoint(mode, 1), 0);
    GameScene::setBestPoint(GameModePremium, 2, 12);
    EXPECT_EQ(PrivateUserDefault::getPremiumBestScore(2), 12);
}

enum class Next { StageMap, StoryResult };

// One story ending: the stored progress before it, the progress expected after it, and the screen,
// fade length in seconds and music that follow.
struct StoryEndCase {
    const char* name;
    int stage;
    bool won;
    int unlockedBefore;
    int currentAfter;
    int unlockedAfter;
    Next next;
    float fade;
    bool titleMusic;
};

void PrintTo(const StoryEndCase& c, std::ostream* os) { *os << c.name; }

class StoryEndTest : public SceneTest, public ::testing::WithParamInterface<StoryEndCase> {};

TEST_P(StoryEndTest, RecordsProgressAndFadesToTheNextScreen) {
    const StoryEndCase& c = GetParam();
    PrivateUserDefault::setCurrentStage(c.stage);
    PrivateUserDefault::setUnlockedStage(c.unlockedBefore);
    PrivateUserDefault::setShowMapName(true);
    TestScene* scene = run(GameModeStory);
    ASSERT_NE(scene, nullptr);
    harness.advance(4.6f);  // past a boss banner
    tapToStart();
    // HP and its base are both set to 3, so the 3 points added below win on any stage, and leaving
    // them out loses.
    scene->setEnemyHp(3);
    scene->setEnemyHpBase(3);
    if (c.won) scene->addScore(3);
    // Silence first, so music heard after the end can only have been started by it.
    audio()->stopBackgroundMusic();

    // The argument does not carry the result: wins and losses both pass false here, and the score
    // against the enemy's HP decides.
    scene->gameEnd(false);
    EXPECT_TRUE(scene->getIsGameOver());
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
    EXPECT_FALSE(scene->getInputLayer()->isTouchEnabled());
    // The story result screen, built at once, takes the boss flag and sets the map-name flag.
    const bool toMap = c.next == Next::StageMap;
    if (toMap) {
        EXPECT_FALSE(PrivateUserDefault::getShowMapName());
        EXPECT_FALSE(PrivateUserDefault::getIsBossDefeat());
    }
    ASSERT_EQ(scene->reports.size(), 1u);
    // Board 1 gets the stage just played, won or lost: a win on stage 7 reports 7 although the
    // current stage is already 8.
    EXPECT_EQ(scene->reports[0], std::make_pair(static_cast<long long>(c.stage), 1));
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), c.currentAfter);
    EXPECT_EQ(PrivateUserDefault::getUnlockedStage(), c.unlockedAfter);
    // The flag follows the win alone: a win on 50 leaves both stage numbers at 50 yet marks 51,
    // and a loss on 12 leaves 13 locked.
    EXPECT_EQ(PrivateUserDefault::getIsStageUnlock(c.stage + 1), c.won);
    EXPECT_EQ(audio()->isBackgroundMusicPlaying(), c.titleMusic);
    if (c.titleMusic) {
        EXPECT_NE(audio()->getBackgroundMusicPath().find("BGM_Title.mp3"), std::string::npos);
    }

    // A second end changes nothing more.
    PrivateUserDefault::setShowMapName(true);
    // The repeated end still clears the map-name flag and restores full volume, so both are
    // disturbed beforehand. It must not report or advance again: after a win on 7 the stage stays
    // 8 and does not reach 9.
    audio()->setBackgroundMusicVolume(0.2f);
    scene->gameEnd(true);
    EXPECT_FALSE(PrivateUserDefault::getShowMapName());
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 1.f);
    EXPECT_EQ(scene->reports.size(), 1u);
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), c.currentAfter);

    // The new scene takes over on a director step, so the fade cannot be read before this one.
    harness.step();
    auto* fade = dynamic_cast<eng::TransitionFade*>(harness.director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), c.fade);
    eng::Scene* next = fade->getInScene();
    ASSERT_NE(next, nullptr);
    if (c.next == Next::StoryResult) {
        EXPECT_NE(next->getChildByTag<ClearLayer*>(ClearLayer::kSceneChildTag), nullptr);
    } else {
        ASSERT_EQ(next->getChildrenCount(), 1u);
        EXPECT_NE(dynamic_cast<SelectLayer*>(next->getChildren().front()), nullptr);
    }
}

// A win moves the current stage on by one, up to 50, and raises the unlocked stage only if the new
// one is higher: replaying 3 with 20 unlocked gives 4 and 20. Stages 10 and 50 lead to the result
// screen without title music; the loss returns to the map with the longer fade.
INSTANTIATE_TEST_SUITE_P(
    Ends, StoryEndTest,
    ::testing::Values(StoryEndCase{"LossOnStage12", 12, false, 12, 12, 12, Next::StageMap, 0.8f, true},
                      StoryEndCase{"WinOnStage7", 7, true, 7, 8, 8, Next::StageMap, 0.3f, true},
                      StoryEndCase{"BossWinOnStage10", 10, true, 10, 11, 11, Next::StoryResult, 0.3f, false},
                      StoryEndCase{"WinOnStage50", 50, true, 50, 50, 50, Next::StoryResult, 0.3f, false},
                      StoryEndCase{"ReplayOfStage3", 3, true, 20, 4, 20, Next::StageMap, 0.3f, true}),
    [](const auto& row) { return std::string(row.param.name); });

// --- a decided match and the chance game -------------------------------------------------------

TEST_F(PauseTest, DecidedMatchCannotBePausedButStillRecordsItsWin) {
    PrivateUserDefault::setCurrentStage(7);
    TestScene* scene = startedMatch();
    ASSERT_NE(scene, nullptr);
    // startedMatch() has just stored stage 3 over the 7 above. Ending on 8, not 4, shows that the
    // end works from the stored stage and not from the one the scene was built on.
    PrivateUserDefault::setCurrentStage(7);
    scene->setEnemyHp(1);
    scene->setEnemyHpBase(1);
    scene->addScore(1);
    scene->setMatchDecided();
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());

    // Called directly, past the disabled button, so the refusal has to come from pauseGame()
    // itself.
    scene->pauseGame(false);
    EXPECT_EQ(overlay(scene), nullptr);
    EXPECT_FALSE(harness.director()->isPaused());

    scene->gameEnd(false);
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 8);
    EXPECT_TRUE(PrivateUserDefault::getIsStageUnlock(8));
}

TEST_F(PauseTest, ChanceGameOpensOnceAndClosesOnce) {
    TestScene* scene = startedMatch();
    ASSERT_NE(scene, nullptr);
    StandInLayer* layer = scene->layer();
    scene->removeGacha();  // nothing open: nothing happens
    // Time passes before the count is read, so a delayed hand-back would be caught too.
    harness.advance(0.5f);
    EXPECT_EQ(layer->gachaReturns, 0);

    scene->showGacha();
    eng::Node* gacha = scene->getChildByTag(GameScene::kTagGacha);
    ASSERT_NE(gacha, nullptr);
    scene->showGacha();
    std::size_t open = 0;
    for (eng::Node* child : scene->getChildren()) open += child->getTag() == GameScene::kTagGacha;
    EXPECT_EQ(open, 1u);

    scene->removeGacha();
    // This second call comes before any time has passed since the first, and the match layer must
    // still get control back only once.
    scene->removeGacha();
    harness.advance(0.5f);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagGacha), nullptr);
    EXPECT_EQ(layer->gachaReturns, 1);
}

TEST_F(PauseTest, ChanceGameIsTheGiftBoxGame) {
    TestScene* scene = startedMatch();
    ASSERT_NE(scene, nullptr);
    PrivateUserDefault::setDiamond(30);
    // Must be set before showGacha(): it makes the factory override build the game's own layer
    // instead of a plain node.
    scene->realGacha = true;
    scene->showGacha();
    EXPECT_NE(scene->getChildByTag<GameBonusLayer*>(GameScene::kTagGacha), nullptr);
}

TEST_F(PauseTest, ChanceGameThatCannotBeBuiltHandsControlBackAtOnce) {
    TestScene* scene = startedMatch();
    ASSERT_NE(scene, nullptr);
    // Makes the factory return null. The hand-back is then expected with no time advanced, since
    // no layer exists that could close later and return control to the match.
    scene->offerGacha = false;
    scene->showGacha();
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagGacha), nullptr);
    EXPECT_EQ(scene->layer()->gachaReturns, 1);
}

}  // namespace
}  // namespace scene_test
