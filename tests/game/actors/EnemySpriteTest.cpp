// The story opponent: its creation state and aura, strokes that report before they animate and
// hand over to normal() one action step after the stroke ends, the demon and fake series, the
// mode and speed switches, and poses that cancel whatever step was pending.
#include <gtest/gtest.h>

#include <string>

#include "ActorsFixture.h"
#include "Sprites/EnemySprite.h"

namespace {

using actors_test::RecordingEnemyDelegate;

class EnemySpriteTest : public actors_test::ActorsFixture {
protected:
    // Returns null when creation fails, so callers assert on the pointer first. The scene holds
    // the opponent as its child and tests do not release it. The recorder gets the fixture's frame
    // counter and the actor before it is registered, because a report notes the frame and the
    // number of actions running at that moment.
    EnemySprite* makeEnemy(int type = 1, int level = 1) {
        EnemySprite* enemy = EnemySprite::create(type, level);
        if (!enemy) return nullptr;
        scene->addChild(enemy);
        delegate.frame = &frame;
        delegate.actor = enemy;
        enemy->setDelegate(&delegate);
        return enemy;
    }

    RecordingEnemyDelegate delegate;
};

TEST_F(EnemySpriteTest, NewOpponentStandsWithItsAuraHiddenBehindItsCentre) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getType(), 1);
    EXPECT_EQ(enemy->getLevel(), 1);
    EXPECT_FALSE(enemy->getIsInDemonMode());
    EXPECT_FALSE(enemy->getIsInFakeMode());
    EXPECT_FALSE(enemy->getIsHitting());
    EXPECT_EQ(enemy->getCurrentBallIndex(), 0);
    EXPECT_EQ(enemy->getcurrentFakeBallIndex(), 0);
    EXPECT_EQ(enemy->getDemonBallsHit(), 0);
    EXPECT_EQ(enemy->getFakeBallsHit(), 0);
    EXPECT_EQ(enemy->getRealBallOrder(), 0);
    // Unlike the counters above, the position starts at -1, which keeps 0 distinct from the
    // initial state.
    EXPECT_EQ(enemy->getCurrentBallPosition(), -1);
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 1.f);
    // Read by a layer before it sets them, so they start at zero.
    EXPECT_EQ(enemy->getMaxDemonBallsHit(), 0);
    EXPECT_EQ(enemy->getMaxFakeBallsHit(), 0);

    eng::Sprite* aura = enemy->getAura();
    ASSERT_NE(aura, nullptr);
    EXPECT_EQ(aura->getParent(), enemy);
    // A negative local order draws the child before its parent, so the aura lies behind the body.
    EXPECT_EQ(aura->getLocalZOrder(), -1);
    EXPECT_FALSE(aura->isVisible());
    const eng::Size size = enemy->getContentSize();
    EXPECT_EQ(aura->getPosition(), eng::Vec2(size.width / 2.f, size.height / 2.f));

    run(18);  // standing loop: frame 2 after 0.3 s, the aura loops while hidden
    EXPECT_TRUE(shows(enemy, "main_enemy_1_1_stay_2.png"));
    // Hiding the aura does not pause its actions, so its loop is already under way when a series
    // makes it visible.
    EXPECT_TRUE(shows(aura, "main_aura_2.png"));
}

TEST_F(EnemySpriteTest, AuraIsPlacedFromTheUnscaledBoxBeforeTheLayerScales) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    const eng::Vec2 placed = enemy->getAura()->getPosition();
    enemy->setScale(0.5f);
    // A child's position is stored in its parent's unscaled space, so scaling the opponent must
    // not change the stored value.
    EXPECT_EQ(enemy->getAura()->getPosition(), placed);
    // The aura stays centred on the scaled opponent.
    const eng::Rect box = enemy->getBoundingBox();
    // The bounding box is in the scene's space, while the aura's centre is carried there through
    // the opponent's transform. The two can be compared because the opponent is a direct child of
    // the scene.
    const eng::Vec2 centre = enemy->convertToWorldSpace(placed);
    EXPECT_NEAR(centre.x, box.getMidX(), 1e-3);
    EXPECT_NEAR(centre.y, box.getMidY(), 1e-3);
}

// One row per way to start a stroke. The start member is a plain function pointer, so the lambdas
// in the table cannot capture anything. The last member tells whether the stroke raises the
// hitting flag, which serve() does not do.
struct StrokeCase {
    const char* name;
    void (*start)(EnemySprite*);
    const char* frameStem;
    bool setsHitting;
};

class EnemyStrokeTest : public EnemySpriteTest, public ::testing::WithParamInterface<StrokeCase> {};

// Follows one stroke of three 0.1 s frames at steps 1, 11, 18, 19 and 20. Step 11 is 0.18 s,
// inside the second frame. Step 18 ends the stroke, step 19 runs normal(), and step 20 is the
// first step of the standing loop that normal() started.
TEST_P(EnemyStrokeTest, ReportsBeforeAnimatingAndStandsOneStepAfterTheStroke) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    const StrokeCase& stroke = GetParam();
    const std::string stem = stroke.frameStem;

    stroke.start(enemy);
    // Reported at once, with every earlier action stopped and the stroke not yet running.
    ASSERT_EQ(delegate.reports.size(), 1u);
    EXPECT_EQ(delegate.reports[0].frame, 0);
    // Zero here fixes the order inside the stroke: stop the old actions, report, then run the new
    // ones. Reporting after the animation starts would give a non-zero count.
    EXPECT_EQ(delegate.reports[0].runningActions, 0u);
    EXPECT_EQ(enemy->getIsHitting(), stroke.setsHitting);
    EXPECT_EQ(playTimes("SE_Hit.mp3").size(), 1u);

    run(1);
    EXPECT_TRUE(shows(enemy, stem + "_1.png"));
    run(10);
    EXPECT_TRUE(shows(enemy, stem + "_2.png"));
    run(7);  // 0.3 s: the last frame, and afterHit has handed over
    EXPECT_TRUE(shows(enemy, stem + "_3.png"));
    // The flag has not changed although the last frame is up, because normal(), which clears it,
    // is only queued at this step.
    EXPECT_EQ(enemy->getIsHitting(), stroke.setsHitting);
    run(1);  // normal() on the next action step, the standing loop from the step after
    EXPECT_FALSE(enemy->getIsHitting());
    run(1);
    EXPECT_TRUE(shows(enemy, "main_enemy_1_1_stay_1.png"));
    // Outside a series normal() makes no report of its own, so a whole stroke counts once.
    EXPECT_EQ(delegate.reports.size(), 1u);
}

// The row name becomes the suffix of the test's name, so it must be unique in the table and made
// of letters and digits. A serve and a left hit share the same frames and differ in the flag
// alone.
INSTANTIATE_TEST_SUITE_P(
    Strokes, EnemyStrokeTest,
    ::testing::Values(StrokeCase{"Serve", [](EnemySprite* e) { e->serve(); }, "main_enemy_1_1_shot_l", false},
                      StrokeCase{"HitLeft", [](EnemySprite* e) { e->hit(true); }, "main_enemy_1_1_shot_l", true},
                      StrokeCase{"HitRight", [](EnemySprite* e) { e->hit(false); }, "main_enemy_1_1_shot_r", true}),
    [](const ::testing::TestParamInfo<StrokeCase>& row) { return std::string(row.param.name); });

// serve() leaves the flag as it finds it. The table above shows that it does not set it, and this
// shows that it does not clear it either.
TEST_F(EnemySpriteTest, ServeKeepsAHittingFlagAlreadySet) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->setIsHitting(true);
    enemy->serve();
    EXPECT_TRUE(enemy->getIsHitting());
}

TEST_F(EnemySpriteTest, ARepeatedStrokeRestartsItsRetainedAnimationFromTheFirstFrame) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->hit(true);
    run(14);
    ASSERT_TRUE(shows(enemy, "main_enemy_1_1_shot_l_3.png"));
    // The second stroke starts at step 14, five steps before the first one would have reached
    // normal() at step 19.
    enemy->hit(true);
    run(1);
    EXPECT_TRUE(shows(enemy, "main_enemy_1_1_shot_l_1.png"));
    // The first stroke's hand-over was cancelled: the second one runs its full 0.3 s.
    run(17);
    // This is 18 steps into the second stroke and 32 after the first. Had the first hand-over
    // survived, the flag would have dropped 13 steps ago.
    EXPECT_TRUE(enemy->getIsHitting());
    run(1);
    EXPECT_FALSE(enemy->getIsHitting());
    EXPECT_EQ(delegate.reports.size(), 2u);
    EXPECT_EQ(playTimes("SE_Hit.mp3").size(), 2u);
}

// The limit is compared before the count goes up. With a limit of 3, calls to normal() log 0, 1
// and 2 and each schedules a report, and the fourth logs 3 and ends the series. Together with the
// stroke's own report that makes four.
TEST_F(EnemySpriteTest, DemonSeriesReportsHalfASecondAfterEachStrokeAndEndsItself) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->setMaxDemonBallsHit(3);
    enemy->setIsInDemonMode(true, 0.7f);
    EXPECT_TRUE(enemy->getAura()->isVisible());
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 0.7f);

    // A stroke in demon mode: the report at its start, normal() at frame 19, the next report
    // half a second after that.
    enemy->hit(true);
    run(48);
    EXPECT_EQ(delegate.reports.size(), 1u);
    run(1);
    ASSERT_EQ(delegate.reports.size(), 2u);
    // 19 steps until normal() runs plus 30 steps of delay give 49.
    EXPECT_EQ(delegate.reports[1].frame, 49);
    EXPECT_TRUE(harness.logs().contains("Demon balls : 0"));
    // The log shows the count before the ball and the getter the count after it, hence 0 and 1.
    EXPECT_EQ(enemy->getDemonBallsHit(), 1);

    // Three more steps of the series: two more balls, then the end.
    for (int count = 1; count <= 2; ++count) {
        // Calling normal() directly stands in for the end of a stroke, so the stroke's 19 steps
        // drop out and the report is due exactly 30 steps after the call.
        enemy->normal();
        run(29);
        EXPECT_EQ(delegate.reports.size(), static_cast<std::size_t>(count + 1));
        run(1);
        EXPECT_EQ(delegate.reports.size(), static_cast<std::size_t>(count + 2));
        EXPECT_TRUE(harness.logs().contains("Demon balls : " + std::to_string(count)));
    }
    // The count has reached the limit, so this call schedules no ball. It resets the count, speed
    // and aura at once, but the hitting flag reads true for one more second.
    enemy->normal();
    EXPECT_TRUE(harness.logs().contains("Demon balls : 3"));
    EXPECT_FALSE(enemy->getIsInDemonMode());
    EXPECT_FALSE(enemy->getAura()->isVisible());
    EXPECT_EQ(enemy->getDemonBallsHit(), 0);
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 1.f);
    EXPECT_TRUE(enemy->getIsHitting());
    run(59);
    EXPECT_TRUE(enemy->getIsHitting());
    run(1);  // beforeHit one second later
    EXPECT_FALSE(enemy->getIsHitting());
    run(60);
    // Another second brings no fifth report, so the finished series leaves no ball pending.
    EXPECT_EQ(delegate.reports.size(), 4u);
}

// The three expected values are the index after three successive calls to normal(), the last of
// them past the end of the range.
struct WrapCase {
    const char* name;
    bool demon;
    int start;
    int expected[3];
};

class EnemyIndexWrapTest : public EnemySpriteTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(EnemyIndexWrapTest, SeriesStepsItsBallIndexAndWraps) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    const WrapCase& c = GetParam();
    if (c.demon) {
        // A limit of 10 keeps the series running for the three calls made here, so the index alone
        // is under test.
        enemy->setMaxDemonBallsHit(10);
        enemy->setIsInDemonMode(true, 1.f);
        enemy->setCurrentBallIndex(c.start);
    } else {
        enemy->setIsInFakeMode(true);
        // This must follow the mode switch, because entering fake mode writes its own limit and
        // would overwrite the 10.
        enemy->setMaxFakeBallsHit(10);
        enemy->setcurrentFakeBallIndex(c.start);
    }
    for (int expected : c.expected) {
        enemy->normal();
        EXPECT_EQ(c.demon ? enemy->getCurrentBallIndex() : enemy->getcurrentFakeBallIndex(), expected);
    }
}

// The demon index runs from 0 to 14 and the fake index from 0 to 5. Each row starts two below its
// top value, so 12 gives 13, 14, 0 and 3 gives 4, 5, 0.
INSTANTIATE_TEST_SUITE_P(Series, EnemyIndexWrapTest,
                         ::testing::Values(WrapCase{"DemonBallAfter14", true, 12, {13, 14, 0}},
                                           WrapCase{"FakeBallAfter5", false, 3, {4, 5, 0}}),
                         [](const ::testing::TestParamInfo<WrapCase>& row) { return std::string(row.param.name); });

TEST_F(EnemySpriteTest, FakeSeriesPlaysFiveStrokesThenRestsASecond) {
    // Pins the random source so that the drawn values are known. This number gives a real ball
    // order of 3, while the 2 used by the switch tests gives 2. The limit is 4 with both.
    eng::sys::setLrand48([] { return 4003L; });
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->setIsInFakeMode(true);
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 0.4f);
    EXPECT_EQ(enemy->getMaxFakeBallsHit(), 4);
    EXPECT_EQ(enemy->getRealBallOrder(), 3);

    // The flag is raised by hand before each call so that its clearing can be seen. The counts 0
    // to 3 are below the limit of 4, so these four calls continue the series.
    for (int stroke = 0; stroke < 4; ++stroke) {
        enemy->setIsHitting(true);
        enemy->normal();
        EXPECT_FALSE(enemy->getIsHitting());  // cleared at once: the next return strokes again
        EXPECT_TRUE(harness.logs().contains("Fake balls : " + std::to_string(stroke)));
    }
    enemy->setIsHitting(true);
    // The fifth call finds the count equal to the limit. It resets the mode, count and speed
    // immediately but leaves the flag up for 60 steps, which holds the opponent back before the
    // next stroke.
    enemy->normal();
    EXPECT_TRUE(harness.logs().contains("Fake balls : 4"));
    EXPECT_FALSE(enemy->getIsInFakeMode());
    EXPECT_EQ(enemy->getFakeBallsHit(), 0);
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 1.f);
    run(59);
    EXPECT_TRUE(enemy->getIsHitting());
    run(1);
    EXPECT_FALSE(enemy->getIsHitting());
    // normal() schedules no report in a fake series, unlike in a demon series. Here the reports
    // would have to come from strokes, and none was started.
    EXPECT_TRUE(delegate.reports.empty());
}

// Each row applies one or more switches and lists the whole resulting state, so a switch that
// touches more than it should is caught as well.
struct SwitchCase {
    const char* name;
    void (*apply)(EnemySprite*);
    float speed;
    bool demon;
    bool fake;
    bool auraVisible;
    int maxFake;
    int realOrder;
};

class EnemySwitchTest : public EnemySpriteTest, public ::testing::WithParamInterface<SwitchCase> {};

// Whichever mode is entered first owns the speed. A second mode raises its flag but changes
// neither speed, aura nor drawn values, and the fast switch has no effect on the speed while a
// mode is on.
TEST_P(EnemySwitchTest, OneModeShieldsTheSpeedFromTheOtherSwitches) {
    eng::sys::setLrand48([] { return 2L; });
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    const SwitchCase& c = GetParam();
    c.apply(enemy);
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), c.speed);
    EXPECT_EQ(enemy->getIsInDemonMode(), c.demon);
    EXPECT_EQ(enemy->getIsInFakeMode(), c.fake);
    EXPECT_EQ(enemy->getAura()->isVisible(), c.auraVisible);
    EXPECT_EQ(enemy->getMaxFakeBallsHit(), c.maxFake);
    EXPECT_EQ(enemy->getRealBallOrder(), c.realOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, EnemySwitchTest,
    ::testing::Values(
        SwitchCase{"FastOutsideSeries", [](EnemySprite* e) { e->setIsFast(true); }, 0.5f, false, false, false, 0, 0},
        SwitchCase{"FastThenNormal",
                   [](EnemySprite* e) {
                       e->setIsFast(true);
                       e->setIsFast(false);
                   },
                   1.f, false, false, false, 0, 0},
        SwitchCase{"FastDuringFake",
                   [](EnemySprite* e) {
                       e->setIsInFakeMode(true);
                       e->setIsFast(true);
                   },
                   0.4f, false, true, false, 4, 2},
        SwitchCase{"FastDuringFakeThenSeriesEnds",
                   [](EnemySprite* e) {
                       e->setIsInFakeMode(true);
                       e->setIsFast(true);
                       // Ending the series gives 1, not the 0.5 of the fast switch: the request
                       // made during the series is not remembered. The drawn limit and order stay
                       // at 4 and 2 after the mode is off.
                       e->setIsInFakeMode(false);
                   },
                   1.f, false, false, false, 4, 2},
        SwitchCase{"FakeWhileDemonSetsOnlyTheFlag",
                   [](EnemySprite* e) {
                       e->setIsInDemonMode(true, 0.8f);
                       // The limit and order remain 0, which shows that the fake mode's random
                       // draw is skipped while the demon mode is on.
                       e->setIsInFakeMode(true);
                   },
                   0.8f, true, true, true, 0, 0},
        SwitchCase{"DemonWhileFakeSetsOnlyTheFlag",
                   [](EnemySprite* e) {
                       e->setIsInFakeMode(true);
                       // The aura stays hidden and the speed stays 0.4, so neither of the demon
                       // mode's visible effects is applied.
                       e->setIsInDemonMode(true, 0.8f);
                   },
                   0.4f, true, true, false, 4, 2},
        SwitchCase{"FastDuringDemon",
                   [](EnemySprite* e) {
                       e->setIsInDemonMode(true, 0.8f);
                       e->setIsFast(true);
                   },
                   0.8f, true, false, true, 0, 0}),
    [](const ::testing::TestParamInfo<SwitchCase>& row) { return std::string(row.param.name); });

struct PoseCase {
    const char* name;
    void (*pose)(EnemySprite*);
};

class EnemyPoseCancelTest : public EnemySpriteTest, public ::testing::WithParamInterface<PoseCase> {};

// The delayed demon ball and the step that ends a stroke both run as actions on the opponent, so a
// pose that stops its actions drops them too. The two halves check one case each.
TEST_P(EnemyPoseCancelTest, APoseCancelsThePendingDemonBallAndTheStrokeHandOver) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->setMaxDemonBallsHit(5);
    enemy->setIsInDemonMode(true, 1.f);
    enemy->normal();
    // Ten steps in, the ball is still 20 steps away. The 60 steps after the pose pass its due
    // time.
    run(10);
    GetParam().pose(enemy);
    run(60);
    EXPECT_TRUE(delegate.reports.empty());

    // The mode is switched off first because outside a series normal() is known to clear the
    // hitting flag. A flag still up at the end then proves that normal() did not run.
    enemy->setIsInDemonMode(false, 1.f);
    enemy->hit(true);
    run(5);
    // The pose comes at step 5, well before the hand-over at steps 18 and 19. No pose clears the
    // flag itself, not even stay(), so a caller that interrupts a stroke has to deal with it.
    GetParam().pose(enemy);
    run(60);
    EXPECT_TRUE(enemy->getIsHitting());  // normal() never ran
}

INSTANTIATE_TEST_SUITE_P(Poses, EnemyPoseCancelTest,
                         ::testing::Values(PoseCase{"Move", [](EnemySprite* e) { e->move(); }},
                                           PoseCase{"Win", [](EnemySprite* e) { e->win(); }},
                                           PoseCase{"Lose", [](EnemySprite* e) { e->lose(); }},
                                           PoseCase{"Stay", [](EnemySprite* e) { e->stay(); }}),
                         [](const ::testing::TestParamInfo<PoseCase>& row) { return std::string(row.param.name); });

// Each call to move() restarts the walk, so the animation never gets past its first step. Forty
// frames are 0.67 s, more than four frames of 0.15 s, so a walk left running would have moved on.
// A layer should call it when the walk begins.
TEST_F(EnemySpriteTest, MoveCalledEveryFrameKeepsTheFirstMoveFrame) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    for (int i = 0; i < 40; ++i) {
        enemy->move();
        run(1);
        ASSERT_TRUE(shows(enemy, "main_enemy_1_1_move_1.png")) << "frame " << i;
    }
}

struct MoveCase {
    const char* name;
    int type;
    const char* frameAfterThreeSteps;
};

class EnemyMoveFramesTest : public EnemySpriteTest, public ::testing::WithParamInterface<MoveCase> {};

// The 28th step is at 0.47 s. A walk of four frames is then on its fourth, while one of three
// frames has wrapped round to its first.
TEST_P(EnemyMoveFramesTest, TypeEightWalksOnThreeFramesOthersOnFour) {
    EnemySprite* enemy = makeEnemy(GetParam().type, 1);
    ASSERT_NE(enemy, nullptr);
    enemy->move();
    run(28);  // 0.45 s: past three frames of 0.15 s
    EXPECT_TRUE(shows(enemy, GetParam().frameAfterThreeSteps));
}

INSTANTIATE_TEST_SUITE_P(Types, EnemyMoveFramesTest,
                         ::testing::Values(MoveCase{"TypeOne", 1, "main_enemy_1_1_move_4.png"},
                                           MoveCase{"TypeEight", 8, "main_enemy_8_1_move_1.png"}),
                         [](const ::testing::TestParamInfo<MoveCase>& row) { return std::string(row.param.name); });

TEST_F(EnemySpriteTest, LosePlaysThreeTimesAndKeepsItsLastFrame) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->lose();
    run(108);  // 3 x 0.6 s
    EXPECT_TRUE(shows(enemy, "main_enemy_1_1_lose_2.png"));
    // No action follows the third round, so the opponent does not return to the standing loop by
    // itself.
    EXPECT_EQ(enemy->getNumberOfRunningActions(), 0u);
    run(30);
    EXPECT_TRUE(shows(enemy, "main_enemy_1_1_lose_2.png"));
}

TEST_F(EnemySpriteTest, WinLoopsUntilAnotherPose) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->win();
    run(37);  // 0.6 s and one step: the loop is back on its first frame
    EXPECT_TRUE(shows(enemy, "main_enemy_1_1_win_1.png"));
    EXPECT_EQ(enemy->getNumberOfRunningActions(), 1u);
}

// The delegate is optional: a missing one is logged, and the stroke, hand-over and ball count go
// on without it.
TEST_F(EnemySpriteTest, WithoutADelegateStrokesAndSeriesStillRun) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->setDelegate(nullptr);
    enemy->hit(false);
    EXPECT_TRUE(harness.logs().contains("EnemySprite: no delegate"));
    run(19);
    EXPECT_FALSE(enemy->getIsHitting());
    // With a limit of 1 the first call still counts as a ball, since 0 is below 1. The count
    // becomes 1, and the delayed report falls due after 30 steps with nobody to receive it.
    enemy->setMaxDemonBallsHit(1);
    enemy->setIsInDemonMode(true, 1.f);
    enemy->normal();
    run(30);
    EXPECT_TRUE(delegate.reports.empty());
    EXPECT_EQ(enemy->getDemonBallsHit(), 1);
}

TEST_F(EnemySpriteTest, OpponentRemovedMidStrokeOrSeriesReportsNothingMore) {
    EnemySprite* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->setMaxDemonBallsHit(5);
    enemy->setIsInDemonMode(true, 1.f);
    enemy->hit(true);
    // normal() ran at step 19, so the next report is due at step 49, 24 steps after the removal
    // below.
    run(25);  // the stroke has handed over; the next demon ball is pending
    enemy->removeFromParent();
    // The scene has let go of the opponent, so the pointer may no longer be valid and is cleared
    // to prevent later use.
    enemy = nullptr;
    run(90);
    EXPECT_EQ(delegate.reports.size(), 1u);
}

// Rows cover a type whose frames are not in the cache and values outside the range on either side.
struct MissingCase {
    const char* name;
    int type;
    int level;
};

class EnemyMissingFrameTest : public EnemySpriteTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(EnemyMissingFrameTest, OpponentWithoutItsFirstFrameIsNull) {
    // Clears what setup may have logged, so the message checked below must come from this call to
    // create().
    harness.logs().clear();
    EXPECT_EQ(EnemySprite::create(GetParam().type, GetParam().level), nullptr);
    EXPECT_TRUE(harness.logs().contains("EnemySprite: no frame"));
}

INSTANTIATE_TEST_SUITE_P(Frames, EnemyMissingFrameTest,
                         ::testing::Values(MissingCase{"SheetNotLoaded", 2, 1}, MissingCase{"TypeZero", 0, 1},
                                           MissingCase{"TypeEleven", 11, 1}, MissingCase{"LevelSix", 1, 6}),
                         [](const ::testing::TestParamInfo<MissingCase>& row) { return std::string(row.param.name); });

}  // namespace
