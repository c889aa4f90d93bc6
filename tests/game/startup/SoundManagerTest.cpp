// The sound front: the stored switches, the remembered effect ids and every play path.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Utils/SoundManager.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "game/startup/GameBoot.h"
#include "harness/AllocationCounter.h"

namespace {

// Holds what the tests here share. A test gets its own fixture object, calls manager() once any
// stored switch is in place, drives the manager, then reads the audio engine's call log and state
// to see what came through.
class SoundManagerTest : public ::testing::Test {
protected:
    // The switches are read when the manager is first used.
    SoundManager* manager(bool soundOff = false, bool musicOff = false) {
        // The stored flags mean "off": true under a key disables that switch, and a missing key
        // leaves it on.
        if (soundOff) store->setBoolForKey("sound_state", true);
        if (musicOff) store->setBoolForKey("music_state", true);
        auto* m = SoundManager::getInstance();
        // Drops whatever was logged up to this point, so a test's counts start from zero.
        audio->clearCalls();
        return m;
    }
    std::size_t calls(const char* name) const { return audio->getCalls(name).size(); }

    // Must stay the first member. Members are initialised in declaration order and destroyed in
    // reverse, so the game is booted before the two pointers below are fetched and outlives them.
    game_test::GameBoot boot;
    eng::UserDefault* store = game_test::GameBoot::store();
    eng::SimpleAudioEngine* audio = eng::SimpleAudioEngine::getInstance();
};

TEST_F(SoundManagerTest, FreshInstallHasEverythingOn) {
    auto* m = manager();
    EXPECT_TRUE(m->isSoundEnable());
    EXPECT_TRUE(m->isBackgroundMusicEnable());
    EXPECT_TRUE(m->isVibrateEnable());
}

TEST_F(SoundManagerTest, StoredSwitchesAreReadAtCreation) {
    // manager() has no parameter for this switch, so it is stored by hand, and before the call,
    // because a later write would miss the read.
    store->setBoolForKey("vibrate_state", true);
    auto* m = manager(true, false);
    EXPECT_FALSE(m->isSoundEnable());
    EXPECT_TRUE(m->isBackgroundMusicEnable());
    EXPECT_FALSE(m->isVibrateEnable());
}

// One row of the table: an action on the manager, the engine call it should lead to, and the
// switch that can hold that call back.
struct PlayPath {
    const char* name;
    std::function<void(SoundManager*)> run;
    const char* audioCall;
    bool underMusicSwitch;  // else under the sound switch
};

// Every way the game starts or resumes audio, with the audio-engine call it must (not) make.
const std::vector<PlayPath>& playPaths() {
    // resumeAll has two rows because it makes two engine calls, each under a different switch.
    static const std::vector<PlayPath> table = {
        {"playSound", [](SoundManager* m) { m->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f); }, "playEffect", false},
        {"resumeAllSound", [](SoundManager* m) { m->resumeAllSound(); }, "resumeAllEffects", false},
        {"resumeAll (effects)", [](SoundManager* m) { m->resumeAll(); }, "resumeAllEffects", false},
        {"playBackgroundMusic", [](SoundManager* m) { m->playBackgroundMusic("BGM_Title.mp3", true); },
         "playBackgroundMusic", true},
        {"playBackgroundMusic (looping form)", [](SoundManager* m) { m->playBackgroundMusic("BGM_Title.mp3"); },
         "playBackgroundMusic", true},
        {"resumeBackgroundMusic", [](SoundManager* m) { m->resumeBackgroundMusic(); }, "resumeBackgroundMusic", true},
        {"resumeAll (music)", [](SoundManager* m) { m->resumeAll(); }, "resumeBackgroundMusic", true},
    };
    return table;
}

// The parameter is true for sound off with music on, and false for the reverse. Exactly one switch
// is off in each run, so a path that asks the wrong switch fails in both.
class PlayPathTest : public SoundManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayPathTest, EveryPlayPathHonoursItsSwitch) {
    const bool soundOff = GetParam();
    const bool musicOff = !GetParam();
    auto* m = manager(soundOff, musicOff);
    for (const auto& path : playPaths()) {
        // Rows share engine calls: without this, the resumeAll row would also count the
        // resumeAllEffects left by the resumeAllSound row and see 2.
        audio->clearCalls();
        path.run(m);
        const bool off = path.underMusicSwitch ? musicOff : soundOff;
        // With the parameter true, playSound must log 0 calls and playBackgroundMusic 1; with
        // false, the other way round.
        EXPECT_EQ(calls(path.audioCall), off ? 0u : 1u) << path.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, PlayPathTest, ::testing::Values(true, false),
                         [](const auto& row) { return row.param ? "SoundOff" : "MusicOff"; });

TEST_F(SoundManagerTest, PlayWhileSoundIsOffReturnsZeroAndRemembersNothing) {
    auto* m = manager(true);
    EXPECT_EQ(m->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f), 0u);
    EXPECT_EQ(m->rememberedIdCount("SE_Hit.mp3"), 0u);
    // No id was stored for the name, so the request must end in the manager and not reach the
    // engine.
    m->stopSound("SE_Hit.mp3");
    EXPECT_EQ(calls("stopEffect"), 0u);
}

TEST_F(SoundManagerTest, PlayPassesItsParametersThrough) {
    auto* m = manager();
    // The values differ from each other and from the 1, 0, 1 used elsewhere, so a swapped or
    // dropped argument shows.
    const unsigned id = m->playSound("SE_Bound.mp3", true, 1.5f, -0.5f, 0.25f);
    const auto plays = audio->getCalls("playEffect");
    // An ASSERT, since it leaves the test before plays[0] could be read from an empty list.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "SE_Bound.mp3");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.5f);
    EXPECT_FLOAT_EQ(plays[0].pan, -0.5f);
    EXPECT_FLOAT_EQ(plays[0].gain, 0.25f);
    EXPECT_EQ(plays[0].id, id);
    EXPECT_NE(id, 0u);
}

TEST_F(SoundManagerTest, StopByNameStopsOnlyTheLatestPlayAndForgetsIt) {
    auto* m = manager();
    // Long enough that an effect found silent below was stopped and did not simply run out.
    audio->setEffectDuration(100.0);
    const unsigned first = m->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f);
    const unsigned second = m->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f);
    const unsigned other = m->playSound("SE_Bound.mp3", false, 1.f, 0.f, 1.f);
    // A name holds one id: the second play replaced the first, which can no longer be stopped by
    // name.
    EXPECT_EQ(m->rememberedIdCount("SE_Hit.mp3"), 1u);

    m->stopSound("SE_Hit.mp3");
    const auto stops = audio->getCalls("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, second);
    EXPECT_TRUE(audio->isEffectPlaying(first));
    EXPECT_FALSE(audio->isEffectPlaying(second));
    EXPECT_TRUE(audio->isEffectPlaying(other));
    EXPECT_EQ(m->rememberedIdCount("SE_Hit.mp3"), 0u);

    // Nothing is left to stop under that name.
    m->stopSound("SE_Hit.mp3");
    // The log is read again because stops is a copy taken before this second request. The 1 is
    // still the earlier call.
    EXPECT_EQ(audio->getCalls("stopEffect").size(), 1u);
}

TEST_F(SoundManagerTest, StopAllKeepsTheIdsSoAStopByNameStillAsksForThem) {
    auto* m = manager();
    const unsigned id = m->playSound("SE_Flame_Loop.mp3", true, 1.f, 0.f, 1.f);
    m->stopAllSound();
    EXPECT_EQ(calls("stopAllEffects"), 1u);
    EXPECT_EQ(m->rememberedIdCount("SE_Flame_Loop.mp3"), 1u);
    m->stopSound("SE_Flame_Loop.mp3");
    const auto stops = audio->getCalls("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, id);
    EXPECT_EQ(m->rememberedIdCount("SE_Flame_Loop.mp3"), 0u);
}

TEST_F(SoundManagerTest, StopByIdForgetsEveryNameWithThatId) {
    auto* m = manager();
    const unsigned id = m->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f);
    // Only the id is given here, so the count drops to 0 only if the manager finds the entry by
    // its id.
    m->stopSound(static_cast<int>(id));
    EXPECT_EQ(m->rememberedIdCount("SE_Hit.mp3"), 0u);
    EXPECT_EQ(calls("stopEffect"), 1u);
}

// The music switch holds back starting and resuming only; pausing and stopping still reach the
// engine.
TEST_F(SoundManagerTest, MusicOffStillPausesAndStops) {
    auto* m = manager(false, true);
    m->pauseBackgroundMusic();
    m->stopBackgroundMusic();
    EXPECT_EQ(calls("pauseBackgroundMusic"), 1u);
    const auto stops = audio->getCalls("stopBackgroundMusic");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FALSE(stops[0].releaseData);
}

TEST_F(SoundManagerTest, SwitchingMusicOnWithNothingLoadedReportsNotPlaying) {
    auto* m = manager(false, true);
    // The result tells whether music is playing now, not whether the switch was accepted, so it is
    // false although the switch is on afterwards.
    EXPECT_FALSE(m->setBackgroundMusicEnable(true));
    EXPECT_TRUE(m->isBackgroundMusicEnable());
}

TEST_F(SoundManagerTest, SwitchingMusicOffPausesItAndOnResumesIt) {
    auto* m = manager();
    m->playBackgroundMusic("BGM_Title.mp3", true);
    // Music is paused, not stopped, which lets the switch bring it back without another play call.
    EXPECT_FALSE(m->setBackgroundMusicEnable(false));
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    EXPECT_TRUE(m->setBackgroundMusicEnable(true));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(SoundManagerTest, ResumeAllWithMusicOffResumesOnlyTheEffects) {
    auto* m = manager();
    m->playBackgroundMusic("BGM_Title.mp3", true);
    m->setBackgroundMusicEnable(false);
    m->pauseAll();
    // Leaves only the calls of resumeAll in the log to be counted.
    audio->clearCalls();
    m->resumeAll();
    EXPECT_EQ(calls("resumeAllEffects"), 1u);
    EXPECT_EQ(calls("resumeBackgroundMusic"), 0u);
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
}

TEST_F(SoundManagerTest, SwitchingSoundOffStopsEveryEffect) {
    auto* m = manager();
    const unsigned id = m->playSound("SE_Flame_Loop.mp3", true, 1.f, 0.f, 1.f);
    m->setSoundEnable(false);
    EXPECT_FALSE(audio->isEffectPlaying(id));
    EXPECT_FALSE(m->isSoundEnable());
}

// A stored switch and the action that turns it off, which must leave true under the key.
struct SwitchCase {
    const char* key;
    std::function<void(SoundManager*)> switchOff;
};

// The switches survive a process that is killed right after the player flips them.
TEST_F(SoundManagerTest, EverySwitchIsFlushedWhenChanged) {
    const std::vector<SwitchCase> table = {
        {"sound_state", [](SoundManager* m) { m->setSoundEnable(false); }},
        {"music_state", [](SoundManager* m) { m->setBackgroundMusicEnable(false); }},
        {"vibrate_state", [](SoundManager* m) { m->setVibrateEnable(false); }},
    };
    auto* m = manager();
    for (const auto& row : table) {
        const auto flushes = store->flushCount();
        row.switchOff(m);
        EXPECT_EQ(store->flushCount(), flushes + 1) << row.key;
        // Throws away unflushed writes, so a flush made before the value was set would pass the
        // count above but fail the read below.
        store->simulateCrashLosingUnflushed();
        EXPECT_TRUE(store->getBoolForKey(row.key, false)) << row.key;
    }
}

TEST_F(SoundManagerTest, BothSwitchesTogetherAreOneWriteAndOneFlush) {
    auto* m = manager();
    m->playBackgroundMusic("BGM_Title.mp3", true);
    const unsigned id = m->playSound("SE_Flame_Loop.mp3", true, 1.f, 0.f, 1.f);
    const auto flushes = store->flushCount();

    EXPECT_FALSE(m->setSoundAndMusicEnable(false));
    // Flushing once per switch would give +2 here.
    EXPECT_EQ(store->flushCount(), flushes + 1);
    store->simulateCrashLosingUnflushed();
    EXPECT_TRUE(store->getBoolForKey("sound_state", false));
    EXPECT_TRUE(store->getBoolForKey("music_state", false));
    EXPECT_FALSE(audio->isEffectPlaying(id));
    EXPECT_TRUE(audio->isBackgroundMusicPaused());

    EXPECT_TRUE(m->setSoundAndMusicEnable(true));
    EXPECT_EQ(store->flushCount(), flushes + 2);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(m->isSoundEnable());
}

// The effect id is remembered by name without a new entry, so a repeated play allocates nothing
// here either (names longer than a short string included).
TEST_F(SoundManagerTest, ReplayingAnEffectAllocatesNothing) {
    // With a counter that does not work, the zero expected below would prove nothing.
    ASSERT_TRUE(eng::test::allocationCountingWorks());
    auto* m = manager();
    // Makes 40 plays. "SE_smash_charge.mp3" has 19 characters, more than the 15 a libstdc++ string
    // keeps inline, so a temporary string built from it would show up as an allocation.
    auto burst = [m] {
        for (int i = 0; i < 20; ++i) {
            m->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f);
            m->playSound("SE_smash_charge.mp3", false, 1.f, 0.f, 1.f);
        }
    };
    burst();  // the first burst sizes the audio engine's list of live effects
    // Clears the live effects so that the second burst fits in the room made by the first. The ids
    // stay remembered, so the names have their entries already.
    m->stopAllSound();
    eng::test::AllocationScope scope;
    burst();
    // Counting ends before the checks, whose own allocations must not be included.
    scope.stop();
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_EQ(m->rememberedIdCount("SE_smash_charge.mp3"), 1u);
}

}  // namespace
