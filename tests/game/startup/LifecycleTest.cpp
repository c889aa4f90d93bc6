// Background and foreground: the running match, the director, the audio and the play timer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Match/GameScene.h"
#include "Utils/DataHelper.h"
#include "Utils/SoundManager.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/System.h"
#include "game/startup/GameBoot.h"

namespace {

// A match scene in a chosen state, recording whether the lifecycle paused it.
class MatchInState : public GameScene {
public:
    // Sets the two flags straight on the new scene, so a test gets a match in the wanted state
    // without playing up to it. The scene is autoreleased, so hand it to show(), which passes it
    // to the director, before stepping frames.
    static MatchInState* create(bool started, bool over) {
        auto* scene = eng::createAutoreleased<MatchInState>();
        scene->isGameStart = started;
        scene->isGameOver = over;
        return scene;
    }
    // Records the call and then runs the real pause, so the director and audio checks see its true
    // effects.
    void pauseGame(bool prepare) override {
        ++pauseCalls;
        pausedToPrepare = prepare;
        GameScene::pauseGame(prepare);
    }
    int pauseCalls = 0;
    // Starts as true so that reading false proves pauseGame(false) was called, not merely that the
    // field was left untouched.
    bool pausedToPrepare = true;
};

// Gives each test a launched game whose clock is the field now. Changing now moves the time the
// game sees, without any waiting.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures the fixture and reads now on each call, so a later change takes
        // effect at once. It is installed before launch so that launch sees the test clock too.
        eng::sys::setClock([this] { return now; });
        ASSERT_TRUE(boot.launch());
        boot.step(2);
    }
    // The clock lambda points into this fixture and must be removed before the fixture is
    // destroyed, or a later clock read would use a dead object.
    void TearDown() override { eng::sys::resetClock(); }

    // Runs a scene and plays the title music, as a screen would.
    void show(eng::Scene* scene) {
        // The frames stepped next let the director switch to the new scene before any sound
        // starts.
        eng::Director::getInstance()->replaceScene(scene);
        boot.step(2);
        SoundManager::getInstance()->playBackgroundMusic("BGM_InGame.mp3", true);
        // The returned id is kept so that tests can ask about this one effect.
        effect = SoundManager::getInstance()->playSound("SE_Flame_Loop.mp3", true, 1.f, 0.f, 1.f);
    }

    // Seconds. The stored time off is an int, so now has to stay below 2147483647, which leaves
    // ample room for the absences added here.
    std::int64_t now = 1'700'000'000;
    game_test::GameBoot boot;
    eng::SimpleAudioEngine* audio = eng::SimpleAudioEngine::getInstance();
    unsigned effect = 0;
};

TEST_F(LifecycleTest, BackgroundDuringAStartedMatchPausesItAndForegroundKeepsItFrozenAndSilent) {
    auto* match = MatchInState::create(true, false);
    show(match);
    boot.background();
    EXPECT_EQ(match->pauseCalls, 1);
    EXPECT_FALSE(match->pausedToPrepare);
    auto* director = eng::Director::getInstance();
    // Paused and animating are separate states of the director. Going to the background pauses it
    // and stops the animation; coming back to a started match restarts the animation but leaves
    // the pause in place.
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    EXPECT_TRUE(audio->isEffectPaused(effect));

    boot.foreground();
    // Still one: returning must not pause the match a second time.
    EXPECT_EQ(match->pauseCalls, 1);
    EXPECT_TRUE(director->isPaused());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    EXPECT_TRUE(audio->isEffectPaused(effect));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// The started and over flags count only when match is true; otherwise a plain scene is shown.
struct ElsewhereCase {
    const char* name;
    bool match;
    bool started;
    bool over;
};

void PrintTo(const ElsewhereCase& c, std::ostream* os) { *os << c.name; }

// Takes WithParamInterface rather than TestWithParam, since LifecycleTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class BackgroundElsewhereTest : public LifecycleTest, public ::testing::WithParamInterface<ElsewhereCase> {};

TEST_P(BackgroundElsewhereTest, ResumesDirectorEffectsAndMusic) {
    const ElsewhereCase& c = GetParam();
    MatchInState* match = c.match ? MatchInState::create(c.started, c.over) : nullptr;
    show(match ? static_cast<eng::Scene*>(match) : eng::Scene::create());
    boot.background();
    if (match) {
        // The match was not asked to pause, yet the director is paused below, so that pause comes
        // from the background handling and can be undone on return.
        EXPECT_EQ(match->pauseCalls, 0);
    }
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());
    EXPECT_TRUE(audio->isBackgroundMusicPaused());

    boot.foreground();
    auto* director = eng::Director::getInstance();
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isEffectPlaying(effect));
}

// These are the states in which returning resumes play by itself: no match at all, a match not yet
// started, and one already over. Only a match that is started and not over stays frozen.
INSTANTIATE_TEST_SUITE_P(Scenes, BackgroundElsewhereTest,
                         ::testing::Values(ElsewhereCase{"OtherScreen", false, false, false},
                                           ElsewhereCase{"BeforeTheStartTap", true, false, false},
                                           ElsewhereCase{"FinishedMatch", true, true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LifecycleTest, ForegroundLeavesSwitchedOffAudioPaused) {
    show(eng::Scene::create());
    // Switched off after show() has started the music, so there is a tune that the return could
    // wrongly resume. The effect is not switched off and must play again.
    SoundManager::getInstance()->setBackgroundMusicEnable(false);
    boot.background();
    boot.foreground();
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    EXPECT_TRUE(audio->isEffectPlaying(effect));
}

TEST_F(LifecycleTest, BackgroundStoresTimerAndTimeOffDurably) {
    DataHelper::getInstance()->setTotalTimer(42.5f);
    auto* store = boot.store();
    const auto flushes = store->flushCount();
    boot.background();
    // Requires at least one new flush without fixing the number, so the writes may be grouped or
    // separate.
    EXPECT_GT(store->flushCount(), flushes);
    // A process killed in the background still has both.
    store->simulateCrashLosingUnflushed();
    EXPECT_FLOAT_EQ(store->getFloatForKey("key_total_timer", 0.f), 42.5f);
    EXPECT_EQ(store->getIntegerForKey("key_time_off", 0), static_cast<int>(now));
}

struct AbsenceCase {
    const char* name;
    // Signed, so a case can also move the clock backwards.
    std::int64_t away;  // seconds between background and foreground
    float timer;        // expected afterwards, stored and in DataHelper
};

void PrintTo(const AbsenceCase& c, std::ostream* os) { *os << c.name; }

class AbsenceTest : public LifecycleTest, public ::testing::WithParamInterface<AbsenceCase> {};

TEST_P(AbsenceTest, ThreeHoursAwayMakeTheOfferDue) {
    DataHelper::getInstance()->setTotalTimer(42.5f);
    boot.background();
    // Moves the clock between the two lifecycle calls; the game measures the absence as the
    // difference between the time it stored and this one.
    now += GetParam().away;
    boot.foreground();
    EXPECT_FLOAT_EQ(DataHelper::getInstance()->getTotalTimer(), GetParam().timer);
    EXPECT_FLOAT_EQ(boot.store()->getFloatForKey("key_total_timer", 0.f), GetParam().timer);
    boot.store()->simulateCrashLosingUnflushed();
    // Reading again after the simulated crash shows that the value was flushed and not just set in
    // memory.
    EXPECT_FLOAT_EQ(boot.store()->getFloatForKey("key_total_timer", 0.f), GetParam().timer);
    // Uses the advanced clock, so the ThreeHours case expects "---- ON TIME 1700010800".
    EXPECT_TRUE(boot.harness().logs().contains("---- ON TIME " + std::to_string(now)));
}

INSTANTIATE_TEST_SUITE_P(Absences, AbsenceTest,
                         ::testing::Values(AbsenceCase{"JustUnderThreeHours", 10799, 42.5f},
                                           AbsenceCase{"ThreeHours", 10800, 10800.f},
                                           AbsenceCase{"ADay", 86400, 10800.f},
                                           AbsenceCase{"ClockSetBack", -20000, 42.5f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LifecycleTest, ForegroundWithoutAStoredTimeOffCountsFromZero) {
    // A fresh store: "key_time_off" reads 0, so any real clock is more than three hours later.
    boot.store()->deleteValueForKey("key_time_off");
    // Called without a background() first, since that would store a time off again.
    boot.foreground();
    EXPECT_FLOAT_EQ(DataHelper::getInstance()->getTotalTimer(), 10800.f);
}

TEST_F(LifecycleTest, DataHelperStartsFromTheStoredTimer) {
    // The timer is read from the store when the instance is made, so an existing instance has to
    // go before the stored value can show.
    DataHelper::destroyInstance();
    boot.store()->setFloatForKey("key_total_timer", 170.f);
    EXPECT_FLOAT_EQ(DataHelper::getInstance()->getTotalTimer(), 170.f);
}

// A broken store never leaves a timer that cannot count toward the offer.
TEST_F(LifecycleTest, ABrokenStoredTimerCountsFromZero) {
    // One value below zero and two that are not finite. NaN compares unequal to everything, so a
    // leaked NaN would fail the float checks as well.
    for (float broken : {-30.f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        DataHelper::destroyInstance();
        boot.store()->setFloatForKey("key_total_timer", broken);
        EXPECT_FLOAT_EQ(DataHelper::getInstance()->getTotalTimer(), 0.f) << broken;
        // A time off equal to now makes the absence zero, which keeps the three-hour rule from
        // setting the timer to 10800 and hiding the result.
        boot.store()->setIntegerForKey("key_time_off", static_cast<int>(now));
        // Written again so that foreground() meets the broken value whatever the construction
        // above did to the entry.
        boot.store()->setFloatForKey("key_total_timer", broken);
        boot.foreground();
        EXPECT_FLOAT_EQ(DataHelper::getInstance()->getTotalTimer(), 0.f) << broken;
    }
    EXPECT_TRUE(boot.harness().logs().contains("is not a time"));
}

}  // namespace
