// The SDL2_mixer back-end heard through SDL's disk audio driver: the samples it writes, in real
// time, show what was audible after each command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/mixer/MixerBackend.h"
#include "engine/base/Log.h"
#include "harness/AllocationCounter.h"
#include "harness/AudioFiles.h"
#include "harness/TempDir.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Plays generated tones through the SDL2_mixer back-end and measures the peaks in the raw file
// SDL's disk driver writes. SetUp picks the driver and the file, then opens the back-end; effect()
// and music() write a tone, load it and remember the clip so TearDown can unload it. A test gives
// a command, then calls listen() to learn what each side put out. The driver writes in real time,
// so the tests take as long as the sound they listen to.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        dir = temp.path();
        // Both variables must be set before openMixerBackend, because SDL reads them when it opens
        // the audio device.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
        // The reader gets the same path as SDL; until here it was built on an empty one.
        out = DiskAudio((dir / "out.raw").string());
        std::string whyNot;
        backend = openMixerBackend(whyNot);
        ASSERT_NE(backend, nullptr) << whyNot;
    }
    void TearDown() override {
        // Clips are unloaded through the back-end, so this must come before backend.reset(). gtest
        // runs TearDown even when SetUp failed; both lists are then empty and the null back-end is
        // not touched.
        for (AudioClip* c : effects) backend->unloadEffect(c);
        for (AudioClip* c : tunes) backend->unloadMusic(c);
        backend.reset();
    }

    AudioClip* effect(const std::string& name, double seconds, double hertz = 440.0) {
        writeToneWav((dir / name).string(), seconds, 0.5, hertz);
        AudioClip* clip = backend->loadEffect((dir / name).c_str());
        // A failed load is not kept, so TearDown never unloads null; the caller gets the null to
        // check.
        if (clip) effects.push_back(clip);
        return clip;
    }
    AudioClip* music(const std::string& name, double seconds) {
        writeToneWav((dir / name).string(), seconds);
        AudioClip* clip = backend->loadMusic((dir / name).c_str());
        if (clip) tunes.push_back(clip);
        return clip;
    }

    struct Heard {
        int left = 0;
        int right = 0;
        // The louder side, so a value under kSilent means both sides are silent, while one over
        // kAudible needs only one of them.
        [[nodiscard]] int both() const { return std::max(left, right); }
    };
    // What the output holds over a quarter second, once what was queued before has drained.
    Heard listen() {
        // One listen() takes about 0.4 seconds in all, which matters when choosing how long a
        // test's clips last.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const auto from = out.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const auto to = out.size();
        // A quarter second must add more than a tenth of a second of sound. Without this a stalled
        // driver would leave hardly any samples to measure, and that could pass for silence.
        EXPECT_GT(to, from + DiskAudio::byteAt(0.1)) << "the disk driver is not writing in real time";
        return {out.peak(from, to, 0), out.peak(from, to, 1)};
    }

    TempDir temp{"bm_mixer"};
    fs::path dir;
    std::unique_ptr<AudioBackend> backend;
    std::vector<AudioClip*> effects, tunes;
    DiskAudio out{""};
    LogCapture logs;
};

TEST_F(Mixer, EffectsAreHeardWhereTheyArePannedAndStopByTheirIds) {
    AudioClip* a = effect("a.wav", 3.0);
    AudioClip* b = effect("b.wav", 3.0, 660.0);
    ASSERT_TRUE(a && b);
    EXPECT_LT(listen().both(), kSilent);

    backend->playEffect(1, a, true, 1.f, -1.f, 1.f);
    backend->playEffect(2, b, true, 1.f, 1.f, 1.f);
    Heard h = listen();
    EXPECT_GT(h.left, kAudible);
    EXPECT_GT(h.right, kAudible);

    backend->stopEffect(1);
    backend->stopEffect(77);  // never played: nothing happens
    // Only the left side falls silent, which proves both that id 1 was the effect stopped and that
    // each effect was panned fully to its own side.
    h = listen();
    EXPECT_LT(h.left, kSilent);
    EXPECT_GT(h.right, kAudible);

    backend->stopAllEffects();
    EXPECT_LT(listen().both(), kSilent);
}

TEST_F(Mixer, EffectsPauseAndResumeOneOrAllAndFollowTheVolume) {
    AudioClip* a = effect("a.wav", 4.0);
    ASSERT_NE(a, nullptr);
    backend->playEffect(5, a, true, 1.f, 0.f, 1.f);
    EXPECT_GT(listen().both(), kAudible);
    backend->pauseEffect(5);
    EXPECT_LT(listen().both(), kSilent);
    backend->resumeEffect(5);
    EXPECT_GT(listen().both(), kAudible);
    backend->pauseAllEffects();
    EXPECT_LT(listen().both(), kSilent);
    backend->resumeAllEffects();
    EXPECT_GT(listen().both(), kAudible);
    // Zero volume mutes without stopping: the effect is heard again once the volume is back, with
    // no new play call.
    backend->setEffectsVolume(0.f);
    EXPECT_LT(listen().both(), kSilent);
    backend->setEffectsVolume(1.f);
    EXPECT_GT(listen().both(), kAudible);
}

TEST_F(Mixer, MusicPlaysPausesResumesAndEndsWithoutLoop) {
    AudioClip* tune = music("tune.wav", 4.0);
    ASSERT_NE(tune, nullptr);
    backend->playMusic(tune, true);
    EXPECT_GT(listen().both(), kAudible);
    backend->pauseMusic();
    EXPECT_LT(listen().both(), kSilent);
    EXPECT_TRUE(backend->isMusicActive());  // paused is not over
    backend->resumeMusic();
    EXPECT_GT(listen().both(), kAudible);
    backend->setMusicVolume(0.f);
    EXPECT_LT(listen().both(), kSilent);
    // Volume goes back up before the stop, so the silence that follows comes from stopMusic and
    // not from the muting.
    backend->setMusicVolume(1.f);
    backend->stopMusic();
    EXPECT_LT(listen().both(), kSilent);
    EXPECT_FALSE(backend->isMusicActive());

    AudioClip* shortTune = music("short.wav", 0.1);
    ASSERT_NE(shortTune, nullptr);
    backend->playMusic(shortTune, false);
    // Used only as a wait: its 0.4 seconds outlast the 0.1 second tune, which does not loop and so
    // must be over.
    listen();
    EXPECT_FALSE(backend->isMusicActive());
}

TEST_F(Mixer, PlayingCentredEffectsAllocatesNothingOnTheCallingThread) {
    ASSERT_TRUE(allocationCountingWorks());
    AudioClip* a = effect("a.wav", 0.05);
    ASSERT_NE(a, nullptr);
    // Played once before counting starts, so whatever only a first play allocates is left out of
    // the result.
    backend->playEffect(1, a, false, 1.f, 0.f, 1.f);
    AllocationScope scope;
    for (unsigned id = 2; id < 60; ++id) {
        backend->playEffect(id, a, false, 1.f, 0.f, 0.5f);
        backend->pauseEffect(id);
        backend->resumeEffect(id);
        if (id % 3 == 0) backend->stopEffect(id);
        if (id % 20 == 0) backend->stopAllEffects();  // channels free again, no busy mixer here
    }
    backend->stopAllEffects();
    // Counting ends before the EXPECT, so gtest's own allocations cannot be counted.
    scope.stop();
    EXPECT_EQ(scope.allocations(), 0u);
}

TEST_F(Mixer, UnreadableFilesAreOneLogLineEachAndNoClip) {
    std::ofstream(dir / "junk.mp3") << "this is no sound at all, just words in a file";
    std::ofstream(dir / "empty.mp3").close();
    for (const char* name : {"junk.mp3", "empty.mp3", "missing.mp3"}) {
        logs.clear();
        EXPECT_EQ(backend->loadEffect((dir / name).c_str()), nullptr) << name;
        EXPECT_EQ(backend->loadMusic((dir / name).c_str()), nullptr) << name;
        // Two lines per name: one from loadEffect and one from loadMusic.
        EXPECT_EQ(logs.count(name), 2u) << name;
    }
}

TEST_F(Mixer, TheShippedMp3FilesDecode) {
    for (const char* name : {"SE_Hit.mp3", "SE_Bound.mp3"}) {
        AudioClip* clip = backend->loadEffect((fs::path(BM_RESOURCES_DIR) / "sounds" / name).c_str());
        EXPECT_NE(clip, nullptr) << name;
        if (clip) effects.push_back(clip);
    }
    AudioClip* tune = backend->loadMusic((fs::path(BM_RESOURCES_DIR) / "sounds" / "BGM_Title.mp3").c_str());
    EXPECT_NE(tune, nullptr);
    if (tune) tunes.push_back(tune);
}

TEST_F(Mixer, AnotherPitchIsLoggedOnceAndABusyMixerLeavesEffectsOutWithOneLine) {
    AudioClip* a = effect("a.wav", 2.0);
    ASSERT_NE(a, nullptr);
    // Looping effects never end by themselves, so they use up the channels. Every odd id asks for
    // pitch 1.5, twenty plays in all, yet one pitch line is expected, and likewise one busy line
    // however many effects are left out.
    for (unsigned id = 1; id <= 40; ++id) backend->playEffect(id, a, true, id % 2 ? 1.5f : 1.f, 0.f, 1.f);
    EXPECT_EQ(logs.count("pitch"), 1u);
    EXPECT_EQ(logs.count("busy"), 1u);
    backend->stopEffect(1);
    backend->playEffect(41, a, false, 1.f, 0.f, 1.f);  // a freed channel takes the next one
    backend->stopAllEffects();
    EXPECT_LT(listen().both(), kSilent);
}

TEST(MixerDevice, NoDeviceIsAReasonNotACrash) {
    // The setting outlives this test in the process; the fixture's SetUp overwrites it with "disk"
    // again for any Mixer test that runs later.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string whyNot;
    EXPECT_EQ(openMixerBackend(whyNot), nullptr);
    EXPECT_FALSE(whyNot.empty());
}

}  // namespace
}  // namespace eng::test
