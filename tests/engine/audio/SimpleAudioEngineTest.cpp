// The audio stand-in keeps the state the game asks about and a timed record of every call.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "harness/EngineHarness.h"

namespace eng::test {
namespace {

// The audio engine is one shared instance, so whatever a test plays, sets or records would still
// be there for the next one. Calling end() after every test gives each a fresh start. gtest runs
// TearDown before the fixture's members are destroyed, so the audio ends while `engine` still
// exists.
class AudioTest : public ::testing::Test {
protected:
    void TearDown() override { SimpleAudioEngine::end(); }

    // Looks the instance up on every use rather than keeping a reference, because one test calls
    // end() halfway and then goes on asking.
    static SimpleAudioEngine& audio() { return *SimpleAudioEngine::getInstance(); }

    EngineHarness engine;
};

// The set drops duplicates, so a size of 200 after 200 plays proves that no id came back. Stops
// fall at i = 0, 50, 100 and 150, and long waits at i = 0, 70 and 140, so ids are handed out after
// both ways an effect can finish.
TEST_F(AudioTest, EffectIdsAreNeverZeroAndNeverRepeat) {
    std::set<unsigned> ids;
    for (int i = 0; i < 200; ++i) {
        const unsigned id = audio().playEffect(i % 2 ? "SE_Coin.mp3" : "SE_Jump.mp3");
        ASSERT_NE(id, 0u);
        ids.insert(id);
        if (i % 50 == 0) audio().stopAllEffects();  // stopping frees no id for reuse
        if (i % 70 == 0) engine.step(120);         // nor does an effect playing out
    }
    EXPECT_EQ(ids.size(), 200u);
}

// Stopping an id that is finished, zero or unknown must leave the other effects as they were. No
// frame is run here, so the one-shot `hit` cannot play out and disappear from the list by itself.
TEST_F(AudioTest, StopByIdStopsOnlyThatEffectAndStrayIdsAreHarmless) {
    const unsigned loop = audio().playEffect("SE_Flame_Loop.mp3", true);
    const unsigned hit = audio().playEffect("SE_Hit.mp3");
    audio().stopEffect(loop);
    EXPECT_FALSE(audio().isEffectPlaying(loop));
    EXPECT_TRUE(audio().isEffectPlaying(hit));

    audio().stopEffect(loop);  // already stopped
    audio().stopEffect(0);
    audio().stopEffect(987654);
    audio().pauseEffect(987654);
    audio().resumeEffect(987654);
    EXPECT_EQ(audio().playingEffects(), std::vector<unsigned>{hit});
    // Stops that had no effect are recorded too: `loop` twice, then 0, then 987654, which makes
    // four.
    EXPECT_EQ(audio().getCalls("stopEffect").size(), 4u);
    // The caller passed only an id; the record looks up the path that id was played with.
    EXPECT_EQ(audio().getCalls("stopEffect")[0].path, "SE_Flame_Loop.mp3");
}

// All three effects loop, so none can end by itself. The stopped one is there to show that
// resumeAllEffects() wakes paused effects only and does not bring back a finished one.
TEST_F(AudioTest, PauseAllAndResumeAllAffectOnlyLiveEffects) {
    const unsigned a = audio().playEffect("SE_Bound.mp3", true);
    const unsigned b = audio().playEffect("SE_Cheer.mp3", true);
    const unsigned stopped = audio().playEffect("SE_Shot.mp3", true);
    audio().stopEffect(stopped);

    audio().pauseAllEffects();
    EXPECT_TRUE(audio().playingEffects().empty());
    EXPECT_TRUE(audio().isEffectPaused(a));
    EXPECT_TRUE(audio().isEffectPaused(b));
    EXPECT_FALSE(audio().isEffectPlaying(a));

    audio().resumeAllEffects();
    // The list is compared in order: effects come back in the order they were played.
    EXPECT_EQ(audio().playingEffects(), (std::vector<unsigned>{a, b}));
    EXPECT_FALSE(audio().isEffectPlaying(stopped));

    audio().pauseEffect(a);
    EXPECT_EQ(audio().playingEffects(), std::vector<unsigned>{b});
    audio().resumeEffect(a);
    EXPECT_TRUE(audio().isEffectPlaying(a));
}

// An effect's age counts only the frames in which it is not paused. With a length of 0.5 s, 15
// frames give 0.25 s, the 60 paused frames add nothing although they last a full second, and 20
// more bring the total to about 0.58 s, past the end. The looping effect has no end to reach.
TEST_F(AudioTest, OneShotEffectPlaysOutButNotWhilePaused) {
    audio().setEffectDuration(0.5);
    const unsigned once = audio().playEffect("SE_Move_1.mp3");
    const unsigned looping = audio().playEffect("SE_Flame_Loop.mp3", true);
    engine.step(15);  // 0.25 s
    audio().pauseAllEffects();
    engine.step(60);  // paused time does not count
    audio().resumeAllEffects();
    EXPECT_TRUE(audio().isEffectPlaying(once));
    engine.step(20);  // 0.25 + 0.33 s played
    EXPECT_FALSE(audio().isEffectPlaying(once));
    EXPECT_TRUE(audio().isEffectPlaying(looping));
}

// Walks the music through its states in one sequence, so each check depends on the calls before
// it. Loaded, playing and paused are separate facts: willPlayBackgroundMusic() follows the loaded
// data alone, and isBackgroundMusicPlaying() is false during a pause.
TEST_F(AudioTest, MusicIsNotPlayingWhilePausedAndResumesOnlyFromPause) {
    EXPECT_FALSE(audio().willPlayBackgroundMusic());
    audio().preloadBackgroundMusic("BGM_Title.mp3");
    EXPECT_TRUE(audio().willPlayBackgroundMusic());
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());

    audio().playBackgroundMusic("BGM_Title.mp3", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(audio().isBackgroundMusicPaused());
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    audio().stopBackgroundMusic();  // keeps its data
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(audio().willPlayBackgroundMusic());
    audio().resumeBackgroundMusic();  // a stopped music does not resume
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // Rewind differs from resume: it starts stopped music again as long as its data is still
    // loaded.
    audio().rewindBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    // Passing true also releases the data, which is what makes the next rewind do nothing.
    audio().stopBackgroundMusic(true);
    EXPECT_FALSE(audio().willPlayBackgroundMusic());
    audio().rewindBackgroundMusic();  // nothing loaded: nothing to restart
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

// Each expected time is read straight after its call with no frame in between, so the clock cannot
// have moved and the two values must agree. A new call added to this test needs its own push_back
// at the same place, or the later entries are compared with the wrong times.
TEST_F(AudioTest, CallsAreRecordedInOrderWithTheEngineTime) {
    audio().playBackgroundMusic("BGM_InGame.mp3", true);
    std::vector<double> expected{Director::getInstance()->getTotalTime()};
    for (int i = 0; i < 5; ++i) {
        engine.step(6);
        audio().playEffect("SE_Move_1.mp3", false, 1.f, 0.f, 1.f);
        expected.push_back(Director::getInstance()->getTotalTime());
    }
    engine.step(3);
    audio().stopBackgroundMusic(false);
    expected.push_back(Director::getInstance()->getTotalTime());

    const auto& calls = audio().getCalls();
    // One music start, five effects and one stop.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].call, "playBackgroundMusic");
    EXPECT_EQ(calls[0].path, "BGM_InGame.mp3");
    EXPECT_TRUE(calls[0].loop);
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_DOUBLE_EQ(calls[i].time, expected[i]) << i;
    // Five plays 0.1 s apart.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(calls[i].call, "playEffect");
        // Measured from the first effect, so i = 3 expects 0.2 s. Six frames make 0.1 s, and the
        // small tolerance absorbs the rounding from adding up frame times.
        EXPECT_NEAR(calls[i].time - calls[1].time, 0.1 * (i - 1), 1e-6);
    }
    EXPECT_GT(calls[1].time, calls[0].time);
    EXPECT_EQ(calls[6].call, "stopBackgroundMusic");
    EXPECT_FALSE(calls[6].releaseData);
    // stopBackgroundMusic() takes no path; the record names the music that was current when it was
    // called.
    EXPECT_EQ(calls[6].path, "BGM_InGame.mp3");

    audio().clearCalls();
    EXPECT_TRUE(audio().getCalls().empty());
}

// The floats can be compared exactly because 1.5, -0.25 and 0.5 have exact binary forms and the
// record keeps them unchanged.
TEST_F(AudioTest, PlayEffectRecordsItsArgumentsAndId) {
    const unsigned id = audio().playEffect("SE_smash.mp3", true, 1.5f, -0.25f, 0.5f);
    const auto plays = audio().getCalls("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].id, id);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(plays[0].pitch, 1.5f);
    EXPECT_EQ(plays[0].pan, -0.25f);
    EXPECT_EQ(plays[0].gain, 0.5f);
}

// `asked` goes to the setter and `kept` is what the getter must return afterwards.
struct VolumeCase {
    const char* name;
    float asked;
    float kept;
};

class AudioVolumeTest : public AudioTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AudioVolumeTest, VolumesAreClampedButRecordedAsAsked) {
    audio().setBackgroundMusicVolume(GetParam().asked);
    audio().setEffectsVolume(GetParam().asked);
    EXPECT_EQ(audio().getBackgroundMusicVolume(), GetParam().kept);
    EXPECT_EQ(audio().getEffectsVolume(), GetParam().kept);
    EXPECT_EQ(audio().getCalls("setBackgroundMusicVolume").at(0).volume, GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioVolumeTest,
                         ::testing::Values(VolumeCase{"InRange", 0.3f, 0.3f}, VolumeCase{"Full", 1.f, 1.f},
                                           VolumeCase{"AboveFull", 1.5f, 1.f},
                                           VolumeCase{"FadedBelowZero", -0.016f, 0.f}),
                         [](const auto& row) { return std::string(row.param.name); });

// Both effects loop, so the unload is the only thing that can silence `coin`, while `jump` shows
// that voices of other files are left alone.
TEST_F(AudioTest, UnloadingAnEffectStopsItsVoices) {
    audio().preloadEffect("SE_Coin.mp3");
    EXPECT_TRUE(audio().isEffectPreloaded("SE_Coin.mp3"));
    const unsigned coin = audio().playEffect("SE_Coin.mp3", true);
    const unsigned jump = audio().playEffect("SE_Jump.mp3", true);
    audio().unloadEffect("SE_Coin.mp3");
    EXPECT_FALSE(audio().isEffectPreloaded("SE_Coin.mp3"));
    EXPECT_FALSE(audio().isEffectPlaying(coin));
    EXPECT_TRUE(audio().isEffectPlaying(jump));
}

// Two plays and a preload of the same missing path give one log line between them. The file that
// does exist is the counter-check: it must not be logged at all, so the message depends on the
// file being absent and not merely on a first use.
TEST_F(AudioTest, MissingFileIsLoggedOnceAndStillPlays) {
    const std::string present = engine.writableDir() + "present.mp3";
    std::ofstream(present) << "x";
    // Drops whatever was logged during start-up, so the counts below cover this test's calls only.
    engine.logs().clear();

    const unsigned a = audio().playEffect("no_such_sound.mp3");
    const unsigned b = audio().playEffect("no_such_sound.mp3");
    audio().preloadEffect("no_such_sound.mp3");
    audio().playEffect(present.c_str());
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, a);
    EXPECT_EQ(engine.logs().count("no_such_sound.mp3"), 1u);
    EXPECT_EQ(engine.logs().count("present.mp3"), 0u);
}

// The looping effect would otherwise go on for good, so an empty list can only come from end().
// TearDown calls end() once more, so repeated calls have to be harmless.
TEST_F(AudioTest, EndDropsTheStateAndTheRecord) {
    audio().playBackgroundMusic("BGM_Result.mp3");
    audio().playEffect("SE_win2.mp3", true);
    SimpleAudioEngine::end();
    EXPECT_TRUE(audio().getCalls().empty());
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(audio().playingEffects().empty());
}

}  // namespace
}  // namespace eng::test
