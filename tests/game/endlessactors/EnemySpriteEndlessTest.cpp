// The endless opponent: its swing steps on their frames at each speed, the report at the end of a
// serve or swing, the demon and fake series, what stops pending steps, and what a new or badly
// set-up opponent does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ActorFixture.h"
#include "Sprites/EnemyDelegateEndless.h"
#include "Sprites/EnemySpriteEndless.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"

namespace {

using endlessactors::ActorFixture;
using endlessactors::CaseName;
using endlessactors::Event;
using endlessactors::frameAt;
using endlessactors::shown;

// Records each swing step as it is entered.
class RecordingEnemy : public EnemySpriteEndless {
public:
    // The recorder is set before init runs, since calling an empty std::function throws and any
    // step entered during init would do so. A failed allocation skips both the recorder and init.
    static RecordingEnemy* create(std::function<void(const char*)> record) {
        auto* enemy = new (std::nothrow) RecordingEnemy();
        if (enemy) enemy->_record = std::move(record);
        return eng::finishCreate(enemy, enemy && enemy->init(1, 1));
    }
    // Each override records first and calls the base afterwards, so a step stands in the list
    // ahead of whatever it triggers. That is why "after" comes before "report" although both fall
    // on the same frame.
    void beforeHit() override {
        _record("before");
        EnemySpriteEndless::beforeHit();
    }
    void hit() override {
        _record("hit");
        EnemySpriteEndless::hit();
    }
    void afterHit() override {
        _record("after");
        EnemySpriteEndless::afterHit();
    }

private:
    std::function<void(const char*)> _record;
};

// What the opponent looked like when it reported.
struct Report {
    // Taken during the callback, because the opponent moves on right afterwards: ball indices
    // advance and a finished series clears its state.
    int frame;
    std::string picture;
    std::size_t runningActions;
    int ballIndex;
    int fakeBallIndex;
    bool auraShown;
};

// Takes its snapshot before calling `also`, so an extra action can't alter what is recorded. Both
// `frame` and `enemy` must be set before the first report, as they are read without a check;
// `also` may stay empty.
class RecordingDelegate : public EnemyDelegateEndless {
public:
    void enemyAfterHit() override {
        reports.push_back({*frame, shown(enemy), enemy->getNumberOfRunningActions(), enemy->getCurrentBallIndex(),
                           enemy->getcurrentFakeBallIndex(), enemy->getAura() && enemy->getAura()->isVisible()});
        if (also) also();
    }
    std::vector<Report> reports;
    const int* frame = nullptr;
    const EnemySpriteEndless* enemy = nullptr;
    std::function<void()> also;
};

// Collects steps, reports and the return to standing in one list, so a test can compare their
// order and their frames together.
class EnemyFixture : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        enemy = RecordingEnemy::create([this](const char* step) { record(step); });
        ASSERT_NE(enemy, nullptr);
        scene->addChild(enemy);
        delegate.frame = &frame;
        delegate.enemy = enemy;
        delegate.also = [this] { record("report"); };
        enemy->setDelegate(&delegate);
        // "idle": the swing is over and the opponent stands again.
        observers.push_back([this, hitting = false]() mutable {
            if (hitting && !enemy->getIsHitting()) record("idle");
            hitting = enemy->getIsHitting();
        });
    }

    RecordingDelegate delegate;
    RecordingEnemy* enemy = nullptr;
};

// --- swing timings -----------------------------------------------------------------------------

struct SwingCase {
    // All times are in seconds from the start of the test and are turned into frames only for the
    // comparison. `setUp` runs before the first swing.
    const char* name;
    void (*setUp)(EnemySpriteEndless&);
    std::vector<double> swingsAt;  // runAnimationHit
    double runFor;
    std::vector<std::pair<double, const char*>> expected;
};

void PrintTo(const SwingCase& c, std::ostream* os) { *os << c.name; }

class EnemySwingTimings : public EnemyFixture, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(EnemySwingTimings, StepsFallOnTheirFrames) {
    const SwingCase& c = GetParam();
    c.setUp(*enemy);
    // Runs up to each start time before swinging, so the times must be in ascending order.
    // "before" is recorded within the call itself and therefore carries the frame of the call.
    for (double at : c.swingsAt) {
        runUntil(at);
        enemy->runAnimationHit();
    }
    runUntil(c.runFor);
    std::vector<Event> expected;
    // Rounding to the nearest frame keeps float error out of the comparison: 0.075 s at 5 ms is
    // frame 15, and 0.65 s is frame 130.
    for (const auto& [at, what] : c.expected) expected.push_back({frameAt(at), what});
    EXPECT_EQ(events, expected);
}

// At normal speed a swing is 0.15 s of backswing, 0.5 s until the follow-through and 0.2 s until
// standing, 0.85 s in all. Fast halves the outer two at once: 0.075 + 0.5 + 0.1 = 0.675 s. The
// second fast swing also has the halved middle wait: 0.075 + 0.25 + 0.1 = 0.425 s, so it ends at
// 1.425.
INSTANTIATE_TEST_SUITE_P(
    Speeds, EnemySwingTimings,
    ::testing::Values(
        SwingCase{"Normal",
                  [](EnemySpriteEndless&) {},
                  {0.0},
                  1.5,
                  {{0.0, "before"}, {0.15, "hit"}, {0.65, "after"}, {0.65, "report"}, {0.85, "idle"}}},
        // The middle wait is the one the previous swing stored, so a new speed shows one swing late.
        SwingCase{"FastReachesTheMiddleWaitOneSwingLate",
                  [](EnemySpriteEndless& e) { e.setIsFast(true); },
                  {0.0, 1.0},
                  2.0,
                  {{0.0, "before"}, {0.075, "hit"}, {0.575, "after"}, {0.575, "report"}, {0.675, "idle"},
                   {1.0, "before"}, {1.075, "hit"}, {1.325, "after"}, {1.325, "report"}, {1.425, "idle"}}},
        // One demon ball at half speed, the extra swing a second after the series (back at 1.0 but
        // still with the 0.075 s the demon swing stored), then a plain swing with 0.5 s again.
        SwingCase{"DemonAtHalfSpeedThenBackToNormal",
                  [](EnemySpriteEndless& e) {
                      // A maximum of 0 still gives one demon swing, as a series is one longer than
                      // its maximum. That swing reports at 0.15, its follow-through takes 0.1 s at
                      // half speed, and after the 1 s pause the extra swing starts at 1.25.
                      e.setMaxDemonBallsHit(0);
                      e.setIsInDemonMode(true, 0.5f);
                  },
                  {0.0, 2.0},
                  3.0,
                  {{0.0, "before"}, {0.075, "hit"}, {0.15, "after"}, {0.15, "report"},
                   {1.25, "before"}, {1.40, "hit"}, {1.475, "after"}, {1.475, "report"}, {1.675, "idle"},
                   {2.0, "before"}, {2.15, "hit"}, {2.65, "after"}, {2.65, "report"}, {2.85, "idle"}}}),
    CaseName{});

// The first swing picture is set by the call itself, without waiting for a frame. The watch starts
// after it and so lists only the later changes.
TEST_F(EnemyFixture, SwingShowsItsFramesDirectlyAndReportsOnTheFollowThrough) {
    enemy->runAnimationHit();
    EXPECT_EQ(shown(enemy), "main_enemy_1_1_shot_l_1.png");
    watchPicture(enemy);
    runUntil(1.2);
    // The swing animation starts on the step after hit() and plays its 0.2 s frames until the
    // follow-through; the standing loop starts on the step after normal().
    const std::vector<Event> expected{{frameAt(0.35), "main_enemy_1_1_shot_l_2.png"},
                                      {frameAt(0.55), "main_enemy_1_1_shot_l_3.png"},
                                      {frameAt(0.85) + 1, "main_enemy_1_1_stay_1.png"},
                                      {frameAt(1.15), "main_enemy_1_1_stay_2.png"}};
    // The follow-through at 0.65 s adds no entry, because the third swing frame has been showing
    // since 0.55 s. The second standing frame comes 0.3 s after the swing's end at 0.85 s.
    EXPECT_EQ(pictures, expected);
    ASSERT_EQ(delegate.reports.size(), 1u);
    // The return to standing is already scheduled when the layer hears the report.
    EXPECT_EQ(delegate.reports[0].picture, "main_enemy_1_1_shot_l_3.png");
    EXPECT_EQ(delegate.reports[0].runningActions, 1u);
}

TEST_F(EnemyFixture, DemonSwingShowsOnlyTheFirstFrameBeforeTheFollowThrough) {
    // A maximum well above one keeps the series from ending during the test. At half speed the
    // follow-through comes after 0.075 + 0.075 = 0.15 s, before the second swing frame has had
    // time to show.
    enemy->setMaxDemonBallsHit(5);
    enemy->setIsInDemonMode(true, 0.5f);
    enemy->runAnimationHit();
    watchPicture(enemy);
    runUntil(0.15);
    EXPECT_EQ(pictures, (std::vector<Event>{{frameAt(0.15), "main_enemy_1_1_shot_l_3.png"}}));
}

// A serve has no "before" or "hit" step: it goes from its own 0.3 s animation straight to the
// follow-through. It must neither set nor clear the hitting flag, so it runs once with each value.
TEST_F(EnemyFixture, ServeReportsWhenItsAnimationEndsAndLeavesTheHittingFlag) {
    eng::SimpleAudioEngine::getInstance()->clearCalls();
    for (bool hitting : {false, true}) {
        SCOPED_TRACE(hitting);
        events.clear();
        delegate.reports.clear();
        // Setting the counter back lets both passes expect the same frame numbers; the lists are
        // emptied for the same reason.
        frame = 0;
        enemy->setIsHitting(hitting);
        enemy->serve();
        runUntil(0.4);
        EXPECT_EQ(events, (std::vector<Event>{{frameAt(0.3), "after"}, {frameAt(0.3), "report"}}));
        EXPECT_EQ(enemy->getIsHitting(), hitting);
        // By 0.6 s the 0.2 s follow-through after the report is over and the opponent stands
        // again.
        runUntil(0.6);
        EXPECT_EQ(shown(enemy), "main_enemy_1_1_stay_1.png");
    }
    const auto sounds = eng::SimpleAudioEngine::getInstance()->getCalls("playEffect");
    // One sound for each of the two serves. The path is searched, not compared whole, so a folder
    // in front of the file name doesn't matter.
    ASSERT_EQ(sounds.size(), 2u);
    for (const auto& call : sounds) EXPECT_NE(call.path.find("SE_Hit.mp3"), std::string::npos);
}

TEST_F(EnemyFixture, ReturnSwingPlaysNoSound) {
    // The audio engine is shared, so calls left from before would otherwise be counted here. The
    // one second below covers the whole 0.85 s swing.
    eng::SimpleAudioEngine::getInstance()->clearCalls();
    enemy->runAnimationHit();
    runUntil(1.0);
    EXPECT_TRUE(eng::SimpleAudioEngine::getInstance()->getCalls("playEffect").empty());
}

// --- series ------------------------------------------------------------------------------------

TEST_F(EnemyFixture, DemonSeriesIsMaxPlusOneSwingsThenOneMoreASecondLater) {
    enemy->setMaxDemonBallsHit(3);
    enemy->setIsInDemonMode(true, 1.0f);
    enemy->setCurrentBallIndex(13);
    enemy->runAnimationHit();
    runUntil(6.0);

    ASSERT_EQ(delegate.reports.size(), 5u);
    std::vector<int> balls;
    std::vector<bool> aura;
    for (const Report& r : delegate.reports) {
        balls.push_back(r.ballIndex);
        aura.push_back(r.auraShown);
    }
    // The first report still has the index that was set, so the index moves on only after a
    // report. It wraps from 14 to 0, and starting at 13 makes the series cross that point.
    EXPECT_EQ(balls, (std::vector<int>{13, 14, 0, 1, 2}));
    // The aura is already hidden at the last report, which shows that demon mode ends before the
    // extra swing and not with it.
    EXPECT_EQ(aura, (std::vector<bool>{true, true, true, true, false}));
    // Follow-through 0.2 s, backswing 0.15 s, demon swing 0.15 s; then a 1 s pause before the last.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(delegate.reports[i].frame - delegate.reports[i - 1].frame, frameAt(0.5)) << i;
    EXPECT_EQ(delegate.reports[4].frame - delegate.reports[3].frame, frameAt(1.5));

    EXPECT_TRUE(harness.logs().contains("Demon balls : 0"));
    EXPECT_TRUE(harness.logs().contains("Demon balls : 3"));
    // The extra swing is not counted as a demon ball, so the count in the log stops at the
    // maximum.
    EXPECT_FALSE(harness.logs().contains("Demon balls : 4"));
    // The series cleans up after itself: mode, count, speed and hitting flag are all back to their
    // initial values without a call from outside.
    EXPECT_FALSE(enemy->getIsInDemonMode());
    EXPECT_EQ(enemy->getDemonBallsHit(), 0);
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 1.0f);
    EXPECT_FALSE(enemy->getIsHitting());
}

TEST_F(EnemyFixture, FakeSeriesIsFiveSwingsThenOneMoreAndWrapsTheFakeIndex) {
    // The place of the real ball is drawn when fake mode is switched on, so the random source is
    // replaced only around that call. A result of 7 gives place 3; the empty function then removes
    // the replacement.
    eng::sys::setLrand48([] { return 7L; });
    enemy->setIsInFakeMode(true);
    eng::sys::setLrand48({});
    EXPECT_EQ(enemy->getRealBallOrder(), 3);
    EXPECT_EQ(enemy->getMaxFakeBallsHit(), 4);
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 0.4f);
    enemy->setcurrentFakeBallIndex(4);
    enemy->runAnimationHit();
    runUntil(8.0);

    std::vector<int> fakes;
    for (const Report& r : delegate.reports) fakes.push_back(r.fakeBallIndex);
    // Starting at 4 makes the index wrap from 5 to 0. Five series swings and the extra one
    // together use each of the six fake balls once.
    EXPECT_EQ(fakes, (std::vector<int>{4, 5, 0, 1, 2, 3}));
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(harness.logs().contains("Fake balls : " + std::to_string(i))) << i;
    EXPECT_FALSE(harness.logs().contains("Fake balls : 5"));
    EXPECT_FALSE(enemy->getIsInFakeMode());
    EXPECT_EQ(enemy->getFakeBallsHit(), 0);
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 1.0f);
    EXPECT_FALSE(enemy->getIsHitting());
}

// The settings expected after `apply`. No swing is run, so only the immediate effect of the
// switches is seen.
struct SwitchCase {
    const char* name;
    void (*apply)(EnemySpriteEndless&);
    float speed;
    bool aura;
    int maxFakes;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class EnemyModeSwitches : public EnemyFixture, public ::testing::WithParamInterface<SwitchCase> {};

// The series that was switched on first keeps its speed, aura and maximum until it ends; a later
// switch must not change them.
TEST_P(EnemyModeSwitches, OneSeriesLocksTheOthersSettings) {
    const SwitchCase& c = GetParam();
    c.apply(*enemy);
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), c.speed);
    ASSERT_NE(enemy->getAura(), nullptr);
    EXPECT_EQ(enemy->getAura()->isVisible(), c.aura);
    EXPECT_EQ(enemy->getMaxFakeBallsHit(), c.maxFakes);
}

// The speeds differ (0.5 fast, 0.4 fake, 0.7 demon), so the result shows which call won. Fast
// during a fake series leaves 0.4, and demon after fake leaves 0.4 with the aura hidden. A maximum
// of 4 fakes appears only where fake mode was really entered.
INSTANTIATE_TEST_SUITE_P(
    Switches, EnemyModeSwitches,
    ::testing::Values(
        SwitchCase{"FastOutsideSeries", [](EnemySpriteEndless& e) { e.setIsFast(true); }, 0.5f, false, 0},
        SwitchCase{"FastThenNormal",
                   [](EnemySpriteEndless& e) {
                       e.setIsFast(true);
                       e.setIsFast(false);
                   },
                   1.0f, false, 0},
        SwitchCase{"FastDuringFakeSeries",
                   [](EnemySpriteEndless& e) {
                       e.setIsInFakeMode(true);
                       e.setIsFast(true);
                   },
                   0.4f, false, 4},
        SwitchCase{"FakeDuringDemonSeries",
                   [](EnemySpriteEndless& e) {
                       e.setIsInDemonMode(true, 0.7f);
                       e.setIsInFakeMode(true);
                   },
                   0.7f, true, 0},
        SwitchCase{"DemonDuringFakeSeries",
                   [](EnemySpriteEndless& e) {
                       e.setIsInFakeMode(true);
                       e.setIsInDemonMode(true, 0.7f);
                   },
                   0.4f, false, 4},
        SwitchCase{"DemonOff",
                   [](EnemySpriteEndless& e) {
                       e.setIsInDemonMode(true, 0.7f);
                       e.setDemonBallsHit(2);
                       // Switching off in the middle of a series hides the aura at once and takes
                       // the speed given in the call.
                       e.setIsInDemonMode(false, 1.0f);
                   },
                   1.0f, false, 0}),
    CaseName{});

// --- stopping ----------------------------------------------------------------------------------

struct StopCase {
    // `reports` is the total over the whole run, including any that came before the interruption.
    const char* name;
    void (*start)(EnemySpriteEndless&);
    double interruptAt;
    void (*interrupt)(EnemySpriteEndless&);
    std::size_t reports;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class EnemyStops : public EnemyFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(EnemyStops, CancelPendingSteps) {
    const StopCase& c = GetParam();
    c.start(*enemy);
    runUntil(c.interruptAt);
    c.interrupt(*enemy);
    // Four more seconds are longer than any wait that could be pending, the 1 s pause and the
    // swing after it included, so a step that survived would show up as an additional report.
    runUntil(c.interruptAt + 4.0);
    EXPECT_EQ(delegate.reports.size(), c.reports);
}

// Each interruption falls just ahead of a pending step. A plain swing would report at 0.65 and is
// stopped at 0.4; a serve would report at 0.3 and is stopped at 0.2. The one-ball series has
// reported at 0.3 and waits until 1.5, so stopping it at 1.0 leaves one report. A second swing at
// 0.4 drops the report due at 0.65 and gives its own at 1.05.
INSTANTIATE_TEST_SUITE_P(
    Interruptions, EnemyStops,
    ::testing::Values(
        StopCase{"WinBeforeTheFollowThrough", [](EnemySpriteEndless& e) { e.runAnimationHit(); }, 0.4,
                 [](EnemySpriteEndless& e) { e.win(); }, 0},
        StopCase{"WinDuringTheServe", [](EnemySpriteEndless& e) { e.serve(); }, 0.2,
                 [](EnemySpriteEndless& e) { e.win(); }, 0},
        StopCase{"WinDuringThePauseAfterASeries",
                 [](EnemySpriteEndless& e) {
                     e.setMaxDemonBallsHit(0);
                     e.setIsInDemonMode(true, 1.0f);
                     e.runAnimationHit();
                 },
                 1.0, [](EnemySpriteEndless& e) { e.win(); }, 1},
        StopCase{"NewSwingReplacesTheRunningOne", [](EnemySpriteEndless& e) { e.runAnimationHit(); }, 0.4,
                 [](EnemySpriteEndless& e) { e.runAnimationHit(); }, 1}),
    CaseName{});

TEST_F(EnemyFixture, WinLoopsItsFramesAfterStopping) {
    enemy->runAnimationHit();
    runUntil(0.3);
    watchPicture(enemy);
    enemy->win();
    runUntil(0.9);
    // The win begins at frame 60 and its first picture shows on frame 61. The later changes are
    // counted from the call, hence the -1: they fall on frames 120 and 180, and the run to 0.9 s
    // just includes the last. No swing picture may appear in between.
    const int start = frameAt(0.3) + 1;
    EXPECT_EQ(pictures, (std::vector<Event>{{start, "main_enemy_1_1_win_1.png"},
                                            {start + frameAt(0.3) - 1, "main_enemy_1_1_win_2.png"},
                                            {start + frameAt(0.6) - 1, "main_enemy_1_1_win_1.png"}}));
}

// --- creation ----------------------------------------------------------------------------------

TEST_F(EnemyFixture, NewOpponentStandsStillOnItsFirstFrameWithKnownState) {
    EnemySpriteEndless* fresh = EnemySpriteEndless::create(1, 1);
    ASSERT_NE(fresh, nullptr);
    scene->addChild(fresh);
    runUntil(1.0);
    EXPECT_EQ(shown(fresh), "main_enemy_1_1_stay_1.png");
    EXPECT_EQ(fresh->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(fresh->getDelegate(), nullptr);
    EXPECT_EQ(fresh->getMaxDemonBallsHit(), 0);
    EXPECT_EQ(fresh->getMaxFakeBallsHit(), 0);
    EXPECT_EQ(fresh->getCurrentBallPosition(), -1);
    EXPECT_FLOAT_EQ(fresh->getSpeedFactor(), 1.0f);
    // This is the stored middle wait, which the first swing uses whatever the speed is by then.
    EXPECT_FLOAT_EQ(fresh->getSwingDelay(), 0.5f);
    EXPECT_FALSE(fresh->getIsInDemonMode() || fresh->getIsInFakeMode() || fresh->getIsHitting());
    EXPECT_EQ(fresh->getType(), 1);
    EXPECT_EQ(fresh->getLevel(), 1);
}

// A negative z-order draws a child behind its parent, so the aura must stay below zero. It exists
// from creation on and is merely hidden until demon mode shows it.
TEST_F(EnemyFixture, AuraSitsBehindAtTheCentreAndCyclesWhileShown) {
    eng::Sprite* aura = enemy->getAura();
    ASSERT_NE(aura, nullptr);
    EXPECT_EQ(aura->getLocalZOrder(), EnemySpriteEndless::kAuraZOrder);
    EXPECT_LT(aura->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(aura->getPosition().x, enemy->getContentSize().width / 2.f);
    EXPECT_FLOAT_EQ(aura->getPosition().y, enemy->getContentSize().height / 2.f);
    EXPECT_FALSE(aura->isVisible());
    enemy->setMaxDemonBallsHit(3);
    enemy->setIsInDemonMode(true, 1.0f);
    EXPECT_TRUE(aura->isVisible());
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        // Samples at 0.05, 0.15, 0.25 and 0.35 s, the middle of each 0.1 s picture, so a change
        // that comes one frame early or late doesn't affect the result.
        runUntil(0.05 + 0.1 * i);
        seen.push_back(shown(aura));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"main_aura_1.png", "main_aura_2.png", "main_aura_1.png",
                                              "main_aura_2.png"}));
}

// Frame names are built from type and level, and type 99 has no pictures. Creation must then give
// null and log the name it looked for; the log is cleared first so that the entry can only come
// from this call.
TEST_F(EnemyFixture, CreateGivesNullForAMissingFrame) {
    harness.logs().clear();
    EXPECT_EQ(EnemySpriteEndless::create(99, 1), nullptr);
    EXPECT_TRUE(harness.logs().contains("main_enemy_99_1_stay_1.png"));
}

// One swing makes one report, so exactly one log entry is expected. The return to standing must
// not depend on anyone listening.
TEST_F(EnemyFixture, MissingDelegateIsLoggedAndTheSwingStillEnds) {
    enemy->setDelegate(nullptr);
    harness.logs().clear();
    enemy->runAnimationHit();
    runUntil(1.0);
    EXPECT_EQ(harness.logs().count("no delegate"), 1u);
    EXPECT_FALSE(enemy->getIsHitting());
    EXPECT_EQ(shown(enemy), "main_enemy_1_1_stay_1.png");
}

TEST_F(EnemyFixture, FramesMissingFromTheSheetKeepThePictureAndTheSeriesRuns) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    // The frames are removed before the opponent is created, since a missing aura picture takes
    // effect at creation: getAura then gives null, and demon mode has to work without it.
    for (const char* name : {"main_enemy_1_1_shot_l_2.png", "main_enemy_1_1_shot_l_3.png", "main_aura_1.png"})
        cache->removeSpriteFrameByName(name);
    EnemySpriteEndless* sparse = EnemySpriteEndless::create(1, 1);
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(sparse->getAura(), nullptr);
    scene->addChild(sparse);
    // Snapshots are read through this pointer, so it must follow the new opponent. Otherwise the
    // reports would describe the fixture's own, which never swings here.
    delegate.enemy = sparse;
    sparse->setDelegate(&delegate);
    sparse->setMaxDemonBallsHit(1);
    sparse->setIsInDemonMode(true, 1.0f);
    sparse->runAnimationHit();
    runUntil(4.0);
    // A maximum of 1 means two series swings and the extra one. They report at 0.3, 0.8 and 2.3 s,
    // well within the 4 s.
    ASSERT_EQ(delegate.reports.size(), 3u);
    // With the second and third swing frames gone, the picture set at the start of the swing
    // simply stays up.
    EXPECT_EQ(delegate.reports[0].picture, "main_enemy_1_1_shot_l_1.png");
    EXPECT_FALSE(sparse->getIsInDemonMode());
}

}  // namespace
