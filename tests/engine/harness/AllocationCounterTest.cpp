/*
 * Checks a heap counter by opening an AllocationScope, running code whose allocations are known,
 * and comparing the count and byte total with exact figures. Setup that allocates, such as
 * building tables, reserving vectors or starting a thread, comes before the scope opens so that it
 * stays out of the count. Pointers pass through a volatile global so the work under test really
 * happens. The last test leaves the counter aside and checks how operator new fails.
 */
#include "harness/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using eng::test::AllocationScope;

// Keeps the optimiser from pairing an allocation with its release and dropping both.
void* volatile g_sink = nullptr;

// An alignment of 64 is above what plain new guarantees on common platforms, so new and delete on
// this type pick the std::align_val_t overloads.
struct alignas(64) OverAligned {
    char bytes[64];
};

struct AllocationForm {
    const char* name;
    std::function<void()> allocateAndFree;
};

TEST(AllocationCounter, EveryFormOfAllocationCountsOnce) {
    // Without working counting every row below would fail for the same reason, so the test stops
    // here.
    ASSERT_TRUE(eng::test::allocationCountingWorks());
    const std::vector<AllocationForm> forms = {
        {"new", [] { g_sink = new int(1); delete static_cast<int*>(g_sink); }},
        {"new[]", [] { g_sink = new int[5]; delete[] static_cast<int*>(g_sink); }},
        {"nothrow new", [] { g_sink = new (std::nothrow) int(1); delete static_cast<int*>(g_sink); }},
        {"nothrow new[]", [] { g_sink = new (std::nothrow) int[5]; delete[] static_cast<int*>(g_sink); }},
        {"aligned new", [] { g_sink = new OverAligned; delete static_cast<OverAligned*>(g_sink); }},
        {"aligned new[]", [] { g_sink = new OverAligned[3]; delete[] static_cast<OverAligned*>(g_sink); }},
        {"aligned nothrow new",
         [] { g_sink = new (std::nothrow) OverAligned; delete static_cast<OverAligned*>(g_sink); }},
        {"aligned nothrow new[]",
         [] { g_sink = new (std::nothrow) OverAligned[3]; delete[] static_cast<OverAligned*>(g_sink); }},
        {"operator new", [] { g_sink = ::operator new(24); ::operator delete(g_sink, 24); }},
        {"aligned operator new",
         [] { g_sink = ::operator new(128, std::align_val_t{256}); ::operator delete(g_sink, std::align_val_t{256}); }},
        {"malloc", [] { g_sink = std::malloc(40); std::free(g_sink); }},
        {"calloc", [] { g_sink = std::calloc(4, 10); std::free(g_sink); }},
        {"realloc of null", [] { g_sink = std::realloc(nullptr, 40); std::free(g_sink); }},
        {"aligned_alloc", [] { g_sink = std::aligned_alloc(64, 128); std::free(g_sink); }},
        {"posix_memalign",
         [] {
             // Starts as null so that the free below is harmless if posix_memalign fails; the
             // count would then be 0 and the row would fail by its name.
             void* p = nullptr;
             if (posix_memalign(&p, 64, 128) == 0) g_sink = p;
             std::free(p);
         }},
        {"memalign", [] { g_sink = memalign(64, 128); std::free(g_sink); }},
        {"string past its inline buffer", [] { std::string s(100, 'x'); g_sink = s.data(); }},
    };
    for (const AllocationForm& form : forms) {
        AllocationScope scope;
        form.allocateAndFree();
        // Freezing the count first keeps whatever the expectations and their messages allocate out
        // of the result.
        scope.stop();
        EXPECT_EQ(scope.allocations(), 1u) << form.name;
        // Only a lower bound, because the rows ask for different sizes and the string's capacity
        // is up to the library.
        EXPECT_GT(scope.bytes(), 0u) << form.name;
    }
}

TEST(AllocationCounter, WorkWithoutTheHeapCountsNothing) {
    std::vector<int> reserved;
    // Room for 64 ints is taken before the scope opens, so the 64 push_backs fit; a 65th would
    // reallocate and be counted.
    reserved.reserve(64);
    AllocationScope scope;
    std::string shortText = "inline";
    for (int i = 0; i < 64; ++i) reserved.push_back(i);
    reserved.clear();
    int onStack[16] = {};
    g_sink = onStack;
    g_sink = shortText.data();
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_EQ(scope.bytes(), 0u);
}

TEST(AllocationCounter, ScopesNestStopFreezesAndRestartCountsFromNow) {
    AllocationScope outer;
    g_sink = std::malloc(16);
    std::free(g_sink);
    {
        AllocationScope inner;
        g_sink = std::malloc(16);
        std::free(g_sink);
        EXPECT_EQ(inner.allocations(), 1u);
        inner.stop();
        g_sink = std::malloc(16);
        std::free(g_sink);
        EXPECT_EQ(inner.allocations(), 1u);
        inner.restart();
        EXPECT_EQ(inner.allocations(), 0u);
        g_sink = std::malloc(16);
        std::free(g_sink);
        EXPECT_EQ(inner.allocations(), 1u);
    }
    // One malloc before the inner scope and three within it, including the one made while inner
    // was stopped: stopping or restarting inner leaves outer alone. Frees subtract nothing, so the
    // bytes are 4 * 16 = 64.
    EXPECT_EQ(outer.allocations(), 4u);
    EXPECT_EQ(outer.bytes(), 64u);
}

TEST(AllocationCounter, CountsOnlyTheCallingThread) {
    std::atomic<int> stage{0};
    // Starting a thread allocates on the calling thread, so it happens before the scope. The
    // thread waits for stage 1, which puts its 100 mallocs inside the scope's lifetime, and sets
    // stage 2 when done.
    std::thread other([&stage] {
        while (stage.load() != 1) std::this_thread::yield();
        for (int i = 0; i < 100; ++i) {
            g_sink = std::malloc(32);
            std::free(g_sink);
        }
        stage.store(2);
    });
    AllocationScope scope;
    stage.store(1);
    while (stage.load() != 2) std::this_thread::yield();
    scope.stop();
    other.join();
    EXPECT_EQ(scope.allocations(), 0u);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A sanitizer's allocator answers an impossible size itself; the plain build's replacement must
// follow the language's rules.
TEST(AllocationCounter, ImpossibleSizesFailAsTheLanguageRequires) {
    // On a 64-bit build this is 2^63 - 1 bytes, more than an allocator can supply.
    const std::size_t huge = static_cast<std::size_t>(-1) / 2;
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_THROW(g_sink = ::operator new(huge), std::bad_alloc);
    EXPECT_THROW(g_sink = ::operator new(huge, std::align_val_t{64}), std::bad_alloc);
    // A new handler is called after each failed try; this one then removes itself.
    static int handlerCalls = 0;
    // operator new retries for as long as a handler is installed, so one that stayed would loop
    // forever. Here the first try fails, the handler runs once and clears itself, and the second
    // failure throws.
    std::set_new_handler([] {
        ++handlerCalls;
        std::set_new_handler(nullptr);
    });
    EXPECT_THROW(g_sink = ::operator new(huge), std::bad_alloc);
    EXPECT_EQ(handlerCalls, 1);
}
#endif

}  // namespace
