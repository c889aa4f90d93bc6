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
#include <initializer_list>

namespace eng::test {

struct AllocationCount {
    std::uint64_t allocations = 0;
    std::uint64_t bytes = 0;     // as requested
    std::uint64_t excluded = 0;  // made by the code of excluded libraries, not in the two above
};

// Running totals of the calling thread since it started.
[[nodiscard]] AllocationCount threadAllocationCount();

// False only when the counting allocator is not linked into the program (counts stay zero).
[[nodiscard]] bool allocationCountingWorks();

// From now on, an allocation whose allocation function (malloc, operator new...) was called
// directly from the code of a loaded library whose path contains one of `nameParts` counts as
// excluded, not as an allocation: the GL driver's own bookkeeping inside a draw call, for one.
// Only the immediate caller decides, so what the program's own code allocates is never excluded,
// even in a driver call-back (unless such a call-back ended in a tail call to malloc); what a
// driver allocates through another library (the C library's strdup, say) still counts. False when no such library is loaded, or under a
// sanitizer (its allocator gives no caller), where nothing is excluded. Call it with no scope
// open and no other thread allocating; a later call replaces the list.
bool excludeAllocationsOfLibraries(std::initializer_list<const char*> nameParts);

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
    [[nodiscard]] std::uint64_t excluded() const { return count().excluded; }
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
