#pragma once
// Runs one game frame per benchmark iteration and reports, beside the time, what a frame costs:
// "budget" is the CPU time per frame as a share of the 16.7 ms a 60 Hz frame has (printed with SI
// prefixes: 45u is 45 millionths), "allocs" the heap allocations per frame, and with nodes given,
// "per_node" the time per node and frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "harness/AllocationCounter.h"

namespace bench {

class FrameMeter {
public:
    explicit FrameMeter(benchmark::State& state) : _state(state) {}

    // The frame's work (a player's touch and the step), its allocations counted.
    template <class Work>
    void frame(Work&& work) {
        const std::uint64_t before = eng::test::threadAllocationCount().allocations;
        work();
        _allocations += eng::test::threadAllocationCount().allocations - before;
    }

    // After the loop.
    void report(std::int64_t nodes = 0) {
        const auto frames = static_cast<double>(_state.iterations());
        using benchmark::Counter;
        _state.counters["budget"] = Counter(frames * kBudgetSeconds, Counter::kIsRate | Counter::kInvert);
        _state.counters["allocs"] = Counter(static_cast<double>(_allocations), Counter::kAvgIterations);
        if (nodes > 0) {
            _state.counters["per_node"] =
                Counter(frames * static_cast<double>(nodes), Counter::kIsRate | Counter::kInvert);
            _state.SetItemsProcessed(_state.iterations() * nodes);
        }
    }

    static constexpr double kBudgetSeconds = 1.0 / 60.0;

private:
    benchmark::State& _state;
    std::uint64_t _allocations = 0;
};

}  // namespace bench
