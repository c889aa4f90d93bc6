// What the audio engine hands its back-end: each file found and decoded once, every command
// forwarded with the engine's ids, and nothing of it changing the game's view.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/resources/FileUtils.h"
#include "harness/AllocationCounter.h"
#include "harness/EngineHarness.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Remembers what it was told; clips are numbers. Paths listed in `unreadable` fail to load.
struct FakeBackend final : AudioBackend {
    // The arguments of one `playEffect` call as they reached the back-end, which can differ from
    // what the game asked for, as with an out-of-range pan.
    struct Play {
        unsigned id;
        AudioClip* clip;
        bool loop;
        float pitch, pan, gain;
    };
    // Load lists count attempts, failed ones too. Entries in `unreadable` must be full paths as
    // `at` builds them, since they are compared with the path the engine passes and not with the
    // game's short name.
    std::vector<std::string> effectLoads, musicLoads, unreadable;
    std::vector<AudioClip*> effectUnloads, musicUnloads;
    std::vector<Play> plays;
    // Kept in call order so that tests can compare whole runs of commands. Music commands and
    // those for all effects carry no id, and `playMusic` is listed here although effect plays have
    // their own list.
    std::vector<std::string> commands;  // everything else, as "name id"
    // A negative start value tells a volume that was never handed over from one that was set.
    float effectsVolume = -1.f, musicVolume = -1.f;
    AudioClip* music = nullptr;
    bool musicLoop = false;
    // Tests also clear this by hand to act out a track that has reached its end.
    bool musicActive = false;
    // Starts at 1 because a handle made from 0 would be null, which stands for a failed load.
    std::uintptr_t nextClip = 1;

    // Records the path before checking whether it is readable, so a repeated attempt on a bad file
    // would be noticed. Each success gives a new handle, which lets tests tell a reloaded clip
    // from a kept one.
    AudioClip* load(std::vector<std::string>& loads, const char* path) {
        loads.emplace_back(path);
        for (const auto& u : unreadable)
            if (u == path) return nullptr;
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a distinct handle the fake never dereferences
        return reinterpret_cast<AudioClip*>(nextClip++);
    }
    AudioClip* loadEffect(const char* path) override { return load(effectLoads, path); }
    void unloadEffect(AudioClip* clip) override { effectUnloads.push_back(clip); }
    void playEffect(unsigned id, AudioClip* clip, bool loop, float pitch, float pan, float gain) override {
        plays.push_back({id, clip, loop, pitch, pan, gain});
    }
    void pauseEffect(unsigned id) override { commands.push_back("pause " + std::to_string(id)); }
    void resumeEffect(unsigned id) override { commands.push_back("resume " + std::to_string(id)); }
    void stopEffect(unsigned id) override { commands.push_back("stop " + std::to_string(id)); }
    void pauseAllEffects() override { commands.emplace_back("pauseAll"); }
    void resumeAllEffects() override { commands.emplace_back("resumeAll"); }
    void stopAllEffects() override { commands.emplace_back("stopAll"); }
    void setEffectsVolume(float v) override { effectsVolume = v; }
    AudioClip* loadMusic(const char* path) override { return load(musicLoads, path); }
    void unloadMusic(AudioClip* clip) override {
        musicUnloads.push_back(clip);
        // Unloading some other clip leaves the current music active.
        if (clip == music) musicActive = false;
    }
    void playMusic(AudioClip* clip, bool loop) override {
        commands.emplace_back("playMusic");
        music = clip;
        musicLoop = loop;
        musicActive = true;
    }
    void stopMusic() override {
        commands.emplace_back("stopMusic");
        musicActive = false;
    }
    void pauseMusic() override { commands.emplace_back("pauseMusic"); }
    void resumeMusic() override { commands.emplace_back("resumeMusic"); }
    void setMusicVolume(float v) override { musicVolume = v; }
    bool isMusicActive() override { return musicActive; }
};

class AudioOutputTest : public ::testing::Test {
protected:
    // Lays out a small resource tree in the harness's writable directory, points the file look-up
    // at it, then installs the fake. Tests name sounds by file name alone, and the search path
    // "sounds" leads to them.
    void SetUp() override {
        root = fs::path(engine.writableDir()) / "res";
        put("sounds/SE_Hit.mp3");
        put("sounds/BGM_Title.mp3");
        FileUtils::getInstance()->setResourceRoots({root.string()});
        FileUtils::getInstance()->setSearchPaths({"sounds"});
        auto owned = std::make_unique<FakeBackend>();
        // The raw pointer has to be taken before the move below, which leaves `owned` empty. From
        // then on the engine owns the fake and `backend` merely observes it.
        backend = owned.get();
        audio().setBackend(std::move(owned));
    }
    // Runs before the fixture's members are destroyed, so the audio engine ends while the harness
    // still exists.
    void TearDown() override { SimpleAudioEngine::end(); }

    // The content is a dummy, as the fake never opens the file; it just has to exist for the
    // look-up. The temporary stream closes at the end of its statement, so the file is complete on
    // return.
    void put(const std::string& relative) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "sound";
    }
    // Gives the full path the engine is expected to pass to the back-end. Tests compare it as
    // text, so it must match character for character.
    [[nodiscard]] std::string at(const std::string& relative) const { return (root / relative).string(); }

    static SimpleAudioEngine& audio() { return *SimpleAudioEngine::getInstance(); }

    // Declared first and so destroyed last, after the members that depend on its directory.
    EngineHarness engine;
    fs::path root;
    FakeBackend* backend = nullptr;
};

TEST_F(AudioOutputTest, AnEffectIsFoundAndDecodedOnceThenPlaysWithoutTheFiles) {
    audio().preloadEffect("SE_Hit.mp3");
    audio().preloadEffect("SE_Hit.mp3");  // the launch preloads some effects twice
    ASSERT_EQ(backend->effectLoads, std::vector<std::string>{at("sounds/SE_Hit.mp3")});

    // Gone from the disk: a look-up would now fail and log; the kept clip still plays.
    fs::remove(at("sounds/SE_Hit.mp3"));
    // Drops messages from the set-up and preloads, so the final check sees just what the plays
    // logged.
    engine.logs().clear();
    std::vector<unsigned> ids;
    ids.reserve(3);
    for (int i = 0; i < 3; ++i) ids.push_back(audio().playEffect("SE_Hit.mp3"));

    ASSERT_EQ(backend->plays.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(backend->plays[i].id, ids[i]);
        // Three plays with their own ids share one clip, so playing again neither reloads nor
        // copies it.
        EXPECT_EQ(backend->plays[i].clip, backend->plays[0].clip);
    }
    EXPECT_EQ(backend->effectLoads.size(), 1u);
    EXPECT_TRUE(engine.logs().lines().empty());
}

TEST_F(AudioOutputTest, ChangedSearchPathsAreLookedAtAgainAndOnlyAMovedFileIsReloaded) {
    audio().playEffect("SE_Hit.mp3");
    FileUtils::getInstance()->setSearchPaths({"sounds"});  // the same paths: the same file
    audio().playEffect("SE_Hit.mp3");
    EXPECT_EQ(backend->effectLoads.size(), 1u);
    EXPECT_TRUE(backend->effectUnloads.empty());

    put("loud/SE_Hit.mp3");
    // Passing true puts "loud" ahead of "sounds", so the same name now leads to another file. The
    // old clip must then be unloaded and a new one loaded.
    FileUtils::getInstance()->addSearchPath("loud", true);
    audio().playEffect("SE_Hit.mp3");
    EXPECT_EQ(backend->effectLoads, (std::vector<std::string>{at("sounds/SE_Hit.mp3"), at("loud/SE_Hit.mp3")}));
    ASSERT_EQ(backend->effectUnloads.size(), 1u);
    EXPECT_EQ(backend->effectUnloads[0], backend->plays[0].clip);
    // Index 2 is the first play after the move; plays 0 and 1 came from the old file.
    EXPECT_NE(backend->plays[2].clip, backend->plays[0].clip);

    // A new resource root counts as a change too.
    put("../res2/sounds/SE_Hit.mp3");
    // The new root comes first and has its own copy, so the name resolves anew and a third load
    // follows.
    FileUtils::getInstance()->setResourceRoots({(root / ".." / "res2").string(), root.string()});
    audio().playEffect("SE_Hit.mp3");
    EXPECT_EQ(backend->effectLoads.size(), 3u);
}

TEST_F(AudioOutputTest, UnloadingForgetsTheFileAndItsClip) {
    audio().preloadEffect("SE_Hit.mp3");
    // A looping effect doesn't run out by itself, so if it is no longer playing below, the unload
    // ended it.
    const unsigned looping = audio().playEffect("SE_Hit.mp3", true);
    audio().unloadEffect("SE_Hit.mp3");
    ASSERT_EQ(backend->effectUnloads.size(), 1u);
    EXPECT_FALSE(audio().isEffectPlaying(looping));

    // Looked up afresh: moved elsewhere, it is found there.
    fs::remove(at("sounds/SE_Hit.mp3"));
    // This copy lies directly in the root, outside "sounds", so finding it also shows that the
    // remembered path was dropped.
    put("SE_Hit.mp3");
    audio().playEffect("SE_Hit.mp3");
    EXPECT_EQ(backend->effectLoads, (std::vector<std::string>{at("sounds/SE_Hit.mp3"), at("SE_Hit.mp3")}));
}

TEST_F(AudioOutputTest, AnUnreadableOrMissingSoundIsSilentButKeepsTheGamesView) {
    backend->unreadable = {at("sounds/SE_Hit.mp3")};
    const unsigned bad = audio().playEffect("SE_Hit.mp3", true);
    audio().playEffect("SE_Hit.mp3");
    // A missing file fails at the look-up and never gets as far as a load, while the unreadable
    // one above is found and fails in the back-end. The game sees both as playing.
    const unsigned missing = audio().playEffect("SE_Nowhere.mp3", true);
    audio().playBackgroundMusic("BGM_Nowhere.mp3", true);

    EXPECT_EQ(backend->effectLoads.size(), 1u);  // tried once, not at every play
    EXPECT_TRUE(backend->plays.empty());
    EXPECT_NE(bad, 0u);
    EXPECT_TRUE(audio().isEffectPlaying(bad));
    EXPECT_TRUE(audio().isEffectPlaying(missing));
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    // Failed plays are recorded like any others: two of the unreadable sound and one of the
    // missing one.
    EXPECT_EQ(audio().getCalls("playEffect").size(), 3u);
    EXPECT_EQ(engine.logs().count("SE_Nowhere.mp3"), 1u);
}

TEST_F(AudioOutputTest, EffectCommandsReachTheBackEndWithTheEnginesIdsAndVolumes) {
    EXPECT_EQ(backend->effectsVolume, 1.f);  // handed over when the back-end was set
    // Volumes are capped at 1 before they are passed on, so 1.5 arrives as 1.
    audio().setEffectsVolume(1.5f);
    EXPECT_EQ(backend->effectsVolume, 1.f);
    audio().setEffectsVolume(0.25f);
    EXPECT_EQ(backend->effectsVolume, 0.25f);

    // The pan of -3 is limited to -1 on its way out. The gain arrives as 0.5, not multiplied by
    // the effects volume of 0.25, because that volume is handed over separately.
    const unsigned id = audio().playEffect("SE_Hit.mp3", true, 1.f, -3.f, 0.5f);
    ASSERT_EQ(backend->plays.size(), 1u);
    EXPECT_EQ(backend->plays[0].id, id);
    EXPECT_TRUE(backend->plays[0].loop);
    EXPECT_EQ(backend->plays[0].pan, -1.f);
    EXPECT_EQ(backend->plays[0].gain, 0.5f);
    EXPECT_EQ(audio().getCalls("playEffect")[0].pan, -3.f);  // the record keeps what was asked

    audio().pauseEffect(id);
    audio().resumeEffect(id);
    audio().pauseAllEffects();
    audio().resumeAllEffects();
    audio().stopEffect(id);
    audio().stopAllEffects();
    const std::string n = std::to_string(id);
    EXPECT_EQ(backend->commands, (std::vector<std::string>{"pause " + n, "resume " + n, "pauseAll", "resumeAll",
                                                           "stop " + n, "stopAll"}));
}

// The engine's view of a one-shot ends after its nominal duration; the real sound may go on, and
// stopping it must still reach the back-end.
TEST_F(AudioOutputTest, StoppingAnEffectTheEngineThinksEndedStillStopsItsSound) {
    audio().setEffectDuration(0.1);
    const unsigned id = audio().playEffect("SE_Hit.mp3");
    // Thirty frames go well past the nominal 0.1 s. The engine's own view ends in that time
    // without sending the back-end a command, so the stop is the sole entry below.
    engine.step(30);
    EXPECT_FALSE(audio().isEffectPlaying(id));
    audio().stopEffect(id);
    EXPECT_EQ(backend->commands, std::vector<std::string>{"stop " + std::to_string(id)});
}

TEST_F(AudioOutputTest, MusicCommandsFollowTheEnginesState) {
    audio().setBackgroundMusicVolume(0.5f);
    EXPECT_EQ(backend->musicVolume, 0.5f);
    audio().preloadBackgroundMusic("BGM_Title.mp3");
    audio().playBackgroundMusic("BGM_Title.mp3", true);
    audio().playBackgroundMusic("BGM_Title.mp3", true);  // opened once, restarted
    EXPECT_EQ(backend->musicLoads, std::vector<std::string>{at("sounds/BGM_Title.mp3")});
    EXPECT_TRUE(backend->musicLoop);

    // Removes the two entries left by the plays above, so the list below covers just the calls
    // that follow.
    backend->commands.clear();
    audio().pauseBackgroundMusic();
    audio().pauseBackgroundMusic();   // already paused: nothing more to tell
    audio().resumeBackgroundMusic();
    audio().resumeBackgroundMusic();  // not paused
    // The back-end has no rewind command; the engine starts the same clip again, which shows up as
    // `playMusic`.
    audio().rewindBackgroundMusic();
    // Passing true also releases the track, which accounts for the single unload and for no music
    // being ready to play afterwards.
    audio().stopBackgroundMusic(true);
    EXPECT_EQ(backend->commands,
              (std::vector<std::string>{"pauseMusic", "resumeMusic", "playMusic", "stopMusic"}));
    EXPECT_EQ(backend->musicUnloads.size(), 1u);
    EXPECT_FALSE(audio().willPlayBackgroundMusic());
}

TEST_F(AudioOutputTest, AMusicWithoutLoopEndsWhenTheBackEndHasPlayedItOut) {
    audio().playBackgroundMusic("BGM_Title.mp3", false);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    backend->musicActive = false;  // played to its end
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());

    audio().playBackgroundMusic("BGM_Title.mp3", true);
    backend->musicActive = false;  // a looping one never ends by itself: the engine's view stands
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

// Steady frames play effects: once a sound is loaded, playing it again must not allocate.
TEST_F(AudioOutputTest, PlayingALoadedEffectAllocatesNothing) {
    // Without a working counter the zero expected at the end would prove nothing.
    ASSERT_TRUE(allocationCountingWorks());
    backend->plays.reserve(200);
    backend->commands.reserve(200);  // the fake's own record must not count
    audio().preloadEffect("SE_Hit.mp3");
    // One play and stop before counting lets first-time allocations happen outside the measured
    // part. It also accounts for the 51st play in the final count.
    audio().stopEffect(audio().playEffect("SE_Hit.mp3"));
    AllocationScope scope;
    for (int i = 0; i < 50; ++i) {
        const unsigned id = audio().playEffect("SE_Hit.mp3", false, 1.f, 0.f, 1.f);
        // Odd rounds stop their effect and even ones leave it running, so both paths are measured.
        // The frame step is counted too and must not allocate either.
        if (i % 2) audio().stopEffect(id);
        engine.step();
    }
    scope.stop();
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_EQ(backend->plays.size(), 51u);
}

TEST_F(AudioOutputTest, WithoutRecordingTheStateStillFollowsTheCalls) {
    // Recording affects just the list of calls kept for tests. Ids, playing state and the commands
    // to the back-end must not depend on it.
    audio().setRecording(false);
    const unsigned id = audio().playEffect("SE_Hit.mp3", true);
    audio().playBackgroundMusic("BGM_Title.mp3", true);
    EXPECT_TRUE(audio().getCalls().empty());
    EXPECT_TRUE(audio().isEffectPlaying(id));
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(backend->plays.size(), 1u);
}

}  // namespace
}  // namespace eng::test
