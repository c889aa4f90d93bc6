// Cost of the action pass: many nodes, each with a few looping actions, stepped at 60 fps.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"

namespace {

using namespace eng;

constexpr float kDt = 1.f / 60.f;

// Nodes paired with an action manager of their own, so a benchmark steps just these actions and no
// director or scene takes part.
struct World {
    explicit World(int count) {
        setLogToStderr(false);
        for (int i = 0; i < count; ++i) nodes.emplace_back(Node::create());
        AutoreleasePool::getInstance().clear();
    }
    ~World() {
        // Members are destroyed in reverse order, nodes before manager, so the actions are taken
        // off while their targets are still held here.
        for (auto& n : nodes) manager.removeAllActionsFromTarget(n.get());
        AutoreleasePool::getInstance().clear();
    }
    ActionManager manager;
    std::vector<RefPtr<Node>> nodes;
};

// A flight-like motion, a pulse and a timed call-back per node, all looping.
void BM_StepLoopingActions(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    int calls = 0;
    for (auto& n : world.nodes) {
        // The jump moves 20 to the right and the move brings it back, so each one-second loop ends
        // where it began and positions do not drift however long the run.
        world.manager.addAction(RepeatForever::create(Sequence::create(JumpBy::create(0.5f, Vec2(20, 0), 30.f, 2),
                                                                       MoveBy::create(0.5f, Vec2(-20, 0)))),
                                n.get(), false);
        world.manager.addAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.35f, 0.95f),
                                                                       ScaleTo::create(0.35f, 1.05f))),
                                n.get(), false);
        world.manager.addAction(
            RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&calls] { ++calls; }))),
            n.get(), false);
    }
    // Empties the pool before the timed loop, which keeps the set-up's leftovers out of the
    // figures.
    AutoreleasePool::getInstance().clear();
    for (auto _ : state) world.manager.update(kDt);
    benchmark::DoNotOptimize(calls);
    // An item is one looping action stepped once: 100 nodes give 300 items per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_StepLoopingActions)->Arg(100)->Arg(1000);

// Short sequences that finish and are replaced every few frames, as rally flights are.
void BM_ShortLivedSequences(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        // New sequences come on frames 0, 6, 12 and so on. A 0.05 s move lasts about three frames
        // at 60 fps, so each batch ends before the next is added and actions do not pile up.
        if (frame++ % 6 == 0) {
            for (auto& n : world.nodes)
                world.manager.addAction(
                    Sequence::create(MoveTo::create(0.05f, Vec2(1, 1)), CallFunc::create([] {})), n.get(), false);
            // Inside the timed loop on purpose of the measure: creating and releasing the
            // sequences counts as well as stepping them.
            AutoreleasePool::getInstance().clear();
        }
        world.manager.update(kDt);
    }
    // Here an item is one node for one frame, so the rate does not compare directly with the
    // looping benchmark's.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShortLivedSequences)->Arg(1000);

}  // namespace
