#pragma once
// Counts heap allocations made on the calling thread, so a test can assert that a steady frame
// allocates nothing and a bench can report allocations per frame.
//
// Linked into every test and bench program. Every form of global operator new (plain, array,
// nothrow, aligned) and the C allocation functions (malloc, calloc, realloc, aligned_alloc,
// posix_memalign, memalign) count one allocation each. In a plain build the program replaces them
// and forwards to the C library's allocator; under AddressSanitizer or ThreadSanitizer the
// sanitizer's allocator keeps its own operator new (and with it its checks) and reports each
// allocation to a hook.
// Counting is a thread-local increment, always on, so a scope costs two reads.
//
// Set BM_TRACE_ALLOCATIONS=1 to print a stack trace for each allocation made while a scope is
// open (addresses resolve with addr2line -f -C -e <program>).
#include <cstdint>

namespace eng::test {

struct AllocationCount {
    std::uint64_t allocations = 0;
    std::uint64_t bytes = 0;  // as requested
};

// Running totals of the calling thread since it started.
[[nodiscard]] AllocationCount threadAllocationCount();

// False only when the counting allocator is not linked into the program (counts stay zero).
[[nodiscard]] bool allocationCountingWorks();

// Counts the calling thread's allocations from construction until stop() (or until now).
// Scopes nest: each sees everything made while it is open.
class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    [[nodiscard]] std::uint64_t allocations() const { return count().allocations; }
    [[nodiscard]] std::uint64_t bytes() const { return count().bytes; }
    [[nodiscard]] AllocationCount count() const;

    void stop();     // freezes the counts
    void restart();  // counts again from zero, from now

private:
    AllocationCount _start;
    AllocationCount _end;
    bool _stopped = false;
    bool _tracing = false;
};

}  // namespace eng::test
