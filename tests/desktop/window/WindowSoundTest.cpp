// What a window run sounds like, heard through SDL's disk audio driver: the game's sounds are
// replaced by loud tones or silence of the test's choosing, and the samples written show when
// something was audible.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string_view>
#include <thread>

#include "desktop/window/Subprocess.h"
#include "desktop/window/WindowFixture.h"
#include "harness/AudioFiles.h"

namespace desktop::test {
namespace {

namespace fs = std::filesystem;
using eng::test::DiskAudio;
using eng::test::kAudible;
using eng::test::kSilent;
using nlohmann::json;

// The two lists are kept apart because sounds() gives music three seconds of data and effects one.
const std::vector<std::string> kMusic = {"BGM_InGame.mp3", "BGM_Result.mp3", "BGM_Title.mp3"};
const std::vector<std::string> kEffects = {
    "SE_Enter.mp3", "SE_Jump.mp3",        "SE_Coin.mp3",  "SE_clear.mp3", "SE_countup.mp3",      "SE_ITEMef.mp3",
    "SE_ITEMget.mp3", "SE_Move_1.mp3",    "SE_sc_chance.mp3", "SE_Shot.mp3", "SE_smash_charge.mp3", "SE_smash.mp3",
    "SE_Boss.mp3",  "SE_Bound.mp3",       "SE_Cheer.mp3", "SE_Fall.mp3",  "SE_Flame_Loop.mp3",   "SE_Hit.mp3",
    "SE_Lose3.mp3", "SE_win2.mp3"};

// True once a visible ball exists in a match that is being played. Only the endless ball's class
// is looked for, so a story match never satisfies it.
bool ballInFlight(const json& dump) {
    if (!matchIsPlaying(dump)) return false;
    std::function<bool(const json&)> visibleBall = [&](const json& n) {
        if (n.value("class", "") == "BallSpriteEndless" && n.value("visible", false)) return true;
        for (const auto& c : n["children"])
            if (visibleBall(c)) return true;
        return false;
    };
    return visibleBall(dump["scene"]);
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Runs the game on made-up sounds and records its output to a file. Call sounds() before
// launchHeard(), which points the runner at the folder it fills. Tests note the output's size at
// chosen moments and later compare the peaks between those marks.
class WindowSound : public WindowFixture {
protected:
    // Every sound of the game under the test's resource root: the `loud` ones a tone, the others
    // silence (WAV data under the game's names: the mixer goes by the content).
    void sounds(const std::set<std::string>& loud) {
        fs::create_directories(dir / "res" / "sounds");
        // A file is written for each listed name, loud or not. A name in `loud` that is in neither
        // list has no effect.
        for (const auto* names : {&kMusic, &kEffects})
            for (const auto& name : *names)
                eng::test::writeToneWav((dir / "res" / "sounds" / name).string(), names == &kMusic ? 3.0 : 1.0,
                                        loud.count(name) ? 0.5 : 0.0);
    }
    void launchHeard(std::vector<std::string> args = {}) {
        useSmallFrame();  // what is heard does not depend on the pictures
        // The disk driver writes the mixed samples to out.raw instead of playing them.
        args.insert(args.end(), {"--resources", (dir / "res").string()});
        launch(args, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dir / "out.raw").string()});
    }
    [[nodiscard]] DiskAudio output() const { return DiskAudio((dir / "out.raw").string()); }
};

// The bounce's file is damaged: one line says so, that sound is silent, and the game plays on.
TEST_F(WindowSound, AServeIsHeardAndADamagedSoundOnlySilencesItself) {
    // Only the hit sound is a tone, so anything audible has to come from it.
    sounds({"SE_Hit.mp3"});
    using namespace std::string_view_literals;  // the header's NULs are written too
    // This has to follow sounds(), which would otherwise write a good file over the damaged one.
    std::ofstream(dir / "res" / "sounds" / "SE_Bound.mp3", std::ios::trunc) << "RIFF\x10\0\0\0WAVEjunk and no sound"sv;
    skipTutorials();
    startX();
    launchHeard({"--script", script(kIntoEndlessPlay).string()});
    waitFor([](const json& d) { return findNode(d["scene"], "GameLayerEndless") != nullptr && !matchIsPlaying(d); },
            "the endless run waiting for its first tap");
    // Marks the end of the stretch that must be silent, taken while the run still waits for its
    // first tap.
    const auto beforeServe = output().size();
    waitFor(ballInFlight, "the first serve");
    pause(1.0);
    ASSERT_EQ(stop(), 0) << err;

    const DiskAudio out = output();
    // Makes sure there is over a second of output to judge, since an empty stretch would pass as
    // silent too.
    ASSERT_GT(beforeServe, DiskAudio::byteAt(1.0)) << "the audio device opened late or not at all";
    EXPECT_LT(out.peak(0, beforeServe), kSilent) << "heard something before the serve";
    EXPECT_GT(out.peak(beforeServe, out.size()), kAudible) << "the serve was not heard";
    std::size_t lines = 0;
    for (auto at = err.find("SE_Bound.mp3"); at != std::string::npos; at = err.find("SE_Bound.mp3", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << err;
}

// Every sound is loud here, so whatever still plays after the switch would show up in the samples.
TEST_F(WindowSound, SoundSwitchedOffOnTheTitleStaysOffThroughAServe) {
    std::set<std::string> all(kMusic.begin(), kMusic.end());
    all.insert(kEffects.begin(), kEffects.end());
    sounds(all);
    skipTutorials();
    startX();
    // After the toggle come the taps of kIntoEndlessPlay, each ten frames later: 250 for 240, 390
    // for 380 and 470 for 460.
    launchHeard({"--script", script("240 down 86 86\n242 up 86 86\n"  // the sound toggle
                                    "250 down 160 148\n252 up 160 148\n390 down 160 115\n392 up 160 115\n"
                                    "470 down 160 240\n472 up 160 240\n")
                                 .string()});
    // The setting reads true when the sound is off.
    waitFor([](const json& d) { return d["settings"].value("sound_state", false); }, "the sound switched off");
    const auto switchedOff = output().size();
    waitFor(ballInFlight, "the first serve");
    pause(1.0);
    ASSERT_EQ(stop(), 0) << err;

    const DiskAudio out = output();
    EXPECT_GT(out.peak(0, switchedOff), kAudible) << "the title's music was not heard before the switch";
    // The first 0.2 s after the mark are left out, as sound mixed before the switch may still be
    // arriving.
    EXPECT_LT(out.peak(switchedOff + DiskAudio::byteAt(0.2), out.size()), kSilent);
}

// Five marks cut the recording into stretches: playing, hidden and back. The 0.3 s pause after
// each window change lets the change take effect, and that part of the output is not judged.
TEST_F(WindowSound, MusicPausesWhileTheWindowIsHiddenAndComesBackWithIt) {
    sounds({"BGM_Title.mp3"});
    startX();
    launchHeard();
    waitFor(titleIsReady, "the title with its music");
    // Leaves more than the 0.3 s of music that the first check looks back over.
    pause(0.5);
    // One object serves the whole test: size() is asked again at each mark and has to follow the
    // growing file.
    const DiskAudio out = output();
    const auto playing = out.size();

    xdotool({"windowunmap", windowId});
    pause(0.3);
    const auto hidden = out.size();
    pause(0.5);
    const auto stillHidden = out.size();
    xdotool({"windowmap", windowId});
    pause(0.3);
    const auto back = out.size();
    pause(0.5);
    const auto end = out.size();
    ASSERT_EQ(stop(), 0) << err;

    EXPECT_GT(out.peak(playing - DiskAudio::byteAt(0.3), playing), kAudible);
    // Had the output stopped growing while hidden, this stretch would be empty and count as silent
    // as well.
    EXPECT_LT(out.peak(hidden, stillHidden), kSilent);
    EXPECT_GT(out.peak(back, end), kAudible);
}

// The disk driver creates its file when the device is opened, so a missing out.raw shows that none
// was. The frame limit lets the runner end by itself.
TEST_F(WindowSound, MuteOpensNoAudioDevice) {
    sounds({"BGM_Title.mp3"});
    startX();
    launchHeard({"--mute", "--frames", "150"});
    ASSERT_EQ(waitForEnd(), 0) << err;
    EXPECT_FALSE(fs::exists(dir / "out.raw"));
}

// Uses launch directly, because launchHeard would choose the disk driver. The made-up driver name
// makes opening audio fail, yet the run must still reach its 150 frames and exit with 0.
TEST_F(WindowSound, WithoutAnAudioDeviceItSaysSoOnceAndPlaysOnSilently) {
    startX();
    useSmallFrame();
    launch({"--frames", "150"}, {"SDL_AUDIODRIVER=no-such-driver"});
    ASSERT_EQ(waitForEnd(), 0) << err;
    std::size_t lines = 0;
    for (auto at = err.find("no audio device"); at != std::string::npos; at = err.find("no audio device", at + 1))
        ++lines;
    // One message for the whole run, not one for each sound that could not play.
    EXPECT_EQ(lines, 1u) << err;
}

}  // namespace
}  // namespace desktop::test
