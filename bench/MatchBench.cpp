// A story rally on stage 50 and an endless run past a score of 1000, played by a player that
// returns every ball, through the real director and drawn by the real renderer into an off-screen
// GL ES 2 surface (Mesa's llvmpipe here). Per frame, as fractions of the 16.7 ms budget:
// "update" (the player's touches and the director's update), "draw" (draw submission: visiting
// the scene, building quads and batches, the GL calls) and "cpu" (the whole frame on the main
// thread, the two above included); apart, "rasteriser_ms", the rasteriser's own time, waited for
// with glFinish after each frame and left out of the others; "present", the part of the cpu time
// the driver spends clearing the frame and handing it to its rasteriser threads (glClear, glFlush).
// "draw_calls" (and the most in one frame) and "quads" per frame;
// "allocs" the game's and the engine's heap allocations per frame, "driver_allocs" those the GL
// driver makes itself inside GL calls (told apart by their caller, see AllocationCounter.h). The
// benchmark's own time is the cpu time. See README.md for the figures on this machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "Match/Endless/GameLayerEndless.h"
#include "Match/GameScene.h"
#include "Match/Story/GameLayer03.h"
#include "engine/director/Director.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/Renderer.h"
#include "engine/resources/TextureCache.h"
#include "engine/platform/System.h"
#include "harness/AllocationCounter.h"
#include "support/HeadlessGame.h"
#include "support/Matches.h"
#include "support/Player.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr double kBudget = 1.0 / 60.0;

// The director draws into an off-screen surface of the frame size for the drawing's lifetime.
class Drawing {
public:
    explicit Drawing(eng::Size frame) {
        _surface = eng::render::OffscreenSurface::create(static_cast<int>(frame.width),
                                                         static_cast<int>(frame.height), _error);
        _ready = _surface && eng::Director::getInstance()->setRenderSurface(_surface.get(), &_error);
        // Mesa's drivers, LLVM (llvmpipe compiles shaders), the GL and EGL dispatch libraries.
        if (_ready)
            eng::test::excludeAllocationsOfLibraries(
                {"/dri/", "libgallium", "libLLVM", "libglapi", "libGLdispatch", "libGLESv2", "libEGL"});
    }
    ~Drawing() {
        (void)eng::test::excludeAllocationsOfLibraries({});
        if (auto* director = eng::Director::getInstanceIfExists(); director && _surface) director->setRenderSurface(nullptr);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    [[nodiscard]] bool ready() const { return _ready; }
    [[nodiscard]] const std::string& error() const { return _error; }

private:
    std::unique_ptr<eng::render::OffscreenSurface> _surface;
    bool _ready = false;
    std::string _error;
};

// The figures of every measured frame, summed.
struct Totals {
    double update = 0.0, draw = 0.0, present = 0.0, cpu = 0.0, rasteriser = 0.0;
    double drawCalls = 0.0, quads = 0.0;
    int mostDrawCalls = 0;
    std::uint64_t allocations = 0, driverAllocations = 0;
    long frames = 0;

    void report(benchmark::State& state) const {
        const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
        state.counters["update"] = update / n / kBudget;
        state.counters["draw"] = draw / n / kBudget;
        state.counters["present"] = present / n / kBudget;
        state.counters["cpu"] = cpu / n / kBudget;
        state.counters["rasteriser_ms"] = rasteriser / n * 1e3;
        state.counters["draw_calls"] = drawCalls / n;
        state.counters["draw_calls_max"] = mostDrawCalls;
        state.counters["quads"] = quads / n;
        state.counters["allocs"] = static_cast<double>(allocations) / n;
        state.counters["driver_allocs"] = static_cast<double>(driverAllocations) / n;
    }
};

// One frame as the player plays it: its touches, the director's frame, then the wait for the
// rasteriser, each timed.
void playFrame(benchmark::State& state, Returner& player, Totals& totals) {
    eng::Director* director = eng::Director::getInstance();
    eng::test::AllocationScope scope;
    const auto t0 = Clock::now();
    player.beforeFrame();
    const auto t1 = Clock::now();
    director->mainLoop(kFrameSeconds);
    const auto t2 = Clock::now();
    scope.stop();
    director->getRenderer()->finish();
    const auto t3 = Clock::now();
    const double touches = std::chrono::duration<double>(t1 - t0).count();
    const double cpu = std::chrono::duration<double>(t2 - t0).count();
    state.SetIterationTime(cpu);
    const eng::render::FrameStats& stats = director->getFrameStats();
    totals.update += touches + stats.updateSeconds;
    totals.draw += stats.drawSeconds;
    totals.present += stats.presentSeconds;
    totals.cpu += cpu;
    totals.rasteriser += std::chrono::duration<double>(t3 - t2).count();
    totals.drawCalls += stats.drawCalls;
    totals.mostDrawCalls = std::max(totals.mostDrawCalls, stats.drawCalls);
    totals.quads += stats.quads;
    totals.allocations += scope.allocations();
    totals.driverAllocations += scope.excluded();
    ++totals.frames;
}

// Untimed frames (reaching a match, the serve).
void playUntimed(Returner& player, int frames) {
    for (int i = 0; i < frames; ++i) {
        eng::TextureCache::getInstance()->waitForPendingLoads();
        player.beforeFrame();
        eng::Director::getInstance()->mainLoop(kFrameSeconds);
    }
}

// To the match and on through the prompt, the tap and the first balls, so that timing starts
// mid-rally.
constexpr int kPrerollFrames = 300;

// Untimed frames are built but not rasterised, which keeps the restarts short.
class Unseen {
public:
    Unseen() { eng::Director::getInstance()->getRenderer()->setDrawOnDemand(true); }
    ~Unseen() { eng::Director::getInstance()->getRenderer()->setDrawOnDemand(false); }
    Unseen(const Unseen&) = delete;
    Unseen& operator=(const Unseen&) = delete;
};

// The last untimed frames are drawn, so the sheets are uploaded and the programs linked.
constexpr int kWarmFrames = 10;

GameScene* startStory(Returner& player) {
    GameScene* scene = nullptr;
    {
        Unseen unseen;
        player.release();
        scene = storyMatch(50);
        if (scene) playUntimed(player, kPrerollFrames);
    }
    if (scene) playUntimed(player, kWarmFrames);
    return scene;
}

GameScene* startEndless(Returner& player) {
    GameScene* scene = nullptr;
    {
        Unseen unseen;
        player.release();
        scene = endlessRun();
        if (!scene) return nullptr;
        playUntimed(player, kPrerollFrames);
        // On to the scores of a long run: the ramp's last band, its splits and demon balls.
        scene->setScore(1000);
    }
    playUntimed(player, kWarmFrames);
    return scene;
}

void BM_Stage50Rally(benchmark::State& state) {
    HeadlessGame game;
    Drawing drawing({640.f, 1136.f});
    if (!drawing.ready()) {
        state.SkipWithError(("no OpenGL ES context: " + drawing.error()).c_str());
        return;
    }
    eng::sys::seedRandom(50);
    Returner player;
    GameScene* scene = game.launch() ? startStory(player) : nullptr;
    if (!scene || !scene->getGameLayer3()) {
        state.SkipWithError("the stage-50 match cannot be reached");
        return;
    }
    Totals totals;
    for (auto _ : state) {
        // A won match ends its rally: a new one is played (untimed until mid-rally).
        if (scene->getGameLayer3()->getIsGameOver()) {
            state.PauseTiming();
            scene = startStory(player);
            state.ResumeTiming();
            if (!scene || !scene->getGameLayer3()) {
                state.SkipWithError("the stage-50 match cannot be restarted");
                break;
            }
        }
        playFrame(state, player, totals);
    }
    totals.report(state);
    player.release();
}
BENCHMARK(BM_Stage50Rally)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EndlessPast1000(benchmark::State& state) {
    HeadlessGame game;
    Drawing drawing({640.f, 1136.f});
    if (!drawing.ready()) {
        state.SkipWithError(("no OpenGL ES context: " + drawing.error()).c_str());
        return;
    }
    eng::sys::seedRandom(1000);
    Returner player;
    GameScene* scene = game.launch() ? startEndless(player) : nullptr;
    if (!scene || !scene->getGameLayerEndless()) {
        state.SkipWithError("the endless run cannot be reached");
        return;
    }
    Totals totals;
    for (auto _ : state) {
        GameLayerEndless* layer = scene->getGameLayerEndless();
        // Kept between 1000 and 1200: a run that ends, or gets that far, starts again.
        if (layer->getIsMissed() || layer->getIsEnded() || scene->getScore() >= 1200) {
            state.PauseTiming();
            scene = startEndless(player);
            state.ResumeTiming();
            if (!scene || !scene->getGameLayerEndless()) {
                state.SkipWithError("the endless run cannot be restarted");
                break;
            }
        }
        playFrame(state, player, totals);
    }
    totals.report(state);
    player.release();
}
BENCHMARK(BM_EndlessPast1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
