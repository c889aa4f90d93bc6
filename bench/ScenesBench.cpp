// The game's screens through the real director, headless: time per frame against the 60 Hz budget
// and heap allocations per frame (see support/FrameMeter.h for the counters).
#include <benchmark/benchmark.h>

#include "Screens/TitleLayer.h"
#include "support/FrameMeter.h"
#include "support/HeadlessGame.h"
#include "support/Player.h"
#include "support/Scenes.h"

namespace {

using namespace bench;

// The title as the game opens, frame by frame through its opening; when the opening is over a
// new one starts (untimed). Arg: sound on (1) or off (0).
void BM_TitleOpening(benchmark::State& state) {
    HeadlessGame game({.sound = state.range(0) != 0});
    TitleLayer* title = game.launch() ? titleWithOpening(game) : nullptr;
    if (!title) {
        state.SkipWithError("the title's opening cannot be reached");
        return;
    }
    FrameMeter meter(state);
    for (auto _ : state) {
        if (!isOpeningRunning(title)) {
            state.PauseTiming();
            title = restartTitleOpening(game);
            state.ResumeTiming();
            if (!title) {
                state.SkipWithError("the title's opening cannot be restarted");
                break;
            }
        }
        meter.frame([&] { game.step(); });
    }
    meter.report();
}
BENCHMARK(BM_TitleOpening)->ArgName("sound")->Arg(0)->Arg(1);

void BM_StageMapStill(benchmark::State& state) {
    HeadlessGame game;
    if (!game.launch() || !stageMap(game, 17)) {
        state.SkipWithError("the stage map cannot be reached");
        return;
    }
    FrameMeter meter(state);
    for (auto _ : state) meter.frame([&] { game.step(); });
    meter.report();
}
BENCHMARK(BM_StageMapStill);

// One finger held on the map and moved every frame.
void BM_StageMapDragged(benchmark::State& state) {
    HeadlessGame game;
    if (!game.launch() || !stageMap(game, 17)) {
        state.SkipWithError("the stage map cannot be reached");
        return;
    }
    MapDragger dragger;
    dragger.press();
    game.step();
    FrameMeter meter(state);
    for (auto _ : state)
        meter.frame([&] {
            dragger.beforeFrame();
            game.step();
        });
    meter.report();
    dragger.release();
}
BENCHMARK(BM_StageMapDragged);

// The per-node cost of the frame loop: sprites with three looping actions each.
void BM_SpriteField(benchmark::State& state) {
    HeadlessGame game;
    const auto sprites = static_cast<int>(state.range(0));
    if (!game.launch() || !spriteField(game, sprites)) {
        state.SkipWithError("the sprite field cannot be built");
        return;
    }
    FrameMeter meter(state);
    for (auto _ : state) meter.frame([&] { game.step(); });
    meter.report(sprites);
}
BENCHMARK(BM_SpriteField)->ArgName("sprites")->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
