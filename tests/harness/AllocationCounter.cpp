/*
 * Intercepts heap allocation for the whole program and keeps running totals for each thread.
 * Successful allocations reach record(), either from the replaced C functions and operator new or
 * from a sanitizer's malloc hook, and record() decides whether they count, count as excluded, or
 * also print a stack. A scope never resets the totals: it takes a snapshot at each end and reports
 * the difference, which is what lets scopes nest. The list of excluded code ranges is shared by
 * all threads without a lock, so it has to be filled while no other thread allocates.
 */
#include "harness/AllocationCounter.h"

#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// ThreadSanitizer, like AddressSanitizer, owns malloc: a replacement would run before it starts.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BM_ALLOC_SANITIZER_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BM_ALLOC_SANITIZER_HOOK 1
#endif
#endif

#if BM_ALLOC_SANITIZER_HOOK
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
extern "C" void __sanitizer_print_stack_trace();
#else
// The C library's own allocator, under the names it exports for allocators that wrap it.
// NOLINTBEGIN(bugprone-reserved-identifier): the C library's names, declared as it exports them
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* ptr, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* ptr);
}
// NOLINTEND(bugprone-reserved-identifier)
#endif

namespace {

// Constant-initialised and initial-exec, so that touching it from inside malloc neither allocates
// nor calls into the dynamic linker.
struct ThreadCounters {
    std::uint64_t allocations;
    std::uint64_t bytes;
    std::uint64_t excluded;
    // A count rather than a flag, because nested scopes each add one and tracing must last until
    // the outermost has stopped.
    int tracingScopes;
    // Set while a stack is being printed, so an allocation made by the printing itself does not
    // start another trace.
    bool inTrace;
};
__attribute__((tls_model("initial-exec"))) constinit thread_local ThreadCounters tl_counters{0, 0, 0, 0, false};

// Code of the libraries whose own allocations are counted apart (see excludeAllocationsOfLibraries).
// Written before counting starts, read by every allocation.
struct CodeRange {
    std::uintptr_t begin;
    std::uintptr_t end;
};
constexpr int kMaxExcludedRanges = 64;
// A fixed array, since a growing container would allocate from inside the allocator that reads it.
constinit CodeRange g_excluded[kMaxExcludedRanges]{};
constinit int g_excludedCount = 0;

// Ranges are half-open: one from 0x1000 to 0x3000 takes 0x1000 and 0x2fff but not 0x3000.
inline bool isExcludedCaller(const void* caller) {
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    for (int i = 0; i < g_excludedCount; ++i)
        if (address >= g_excluded[i].begin && address < g_excluded[i].end) return true;
    return false;
}

// Kept out of line so its buffers do not enlarge the stack frame of ordinary allocations. It
// writes straight to the descriptor, avoiding stdio's stream buffers. Allocations made in here are
// still counted, just not traced.
[[gnu::noinline]] void traceAllocation(std::size_t size) {
    tl_counters.inTrace = true;
    char line[80];
    const int length = std::snprintf(line, sizeof line, "--- allocation of %zu bytes:\n", size);
    if (length > 0) (void)!write(STDERR_FILENO, line, static_cast<std::size_t>(length));
#if BM_ALLOC_SANITIZER_HOOK
    __sanitizer_print_stack_trace();
#else
    void* frames[40];
    const int depth = backtrace(frames, 40);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
#endif
    tl_counters.inTrace = false;
}

// Called only after an allocation has succeeded. An excluded one raises its own counter and
// returns before the byte total, so 64 excluded bytes leave both main totals unchanged. Without a
// caller, as from the sanitizer hook, nothing can be excluded.
inline void record(std::size_t size, const void* caller = nullptr) {
    ThreadCounters& c = tl_counters;
    if (caller != nullptr && g_excludedCount != 0 && isExcludedCaller(caller)) [[unlikely]] {
        ++c.excluded;
        return;
    }
    ++c.allocations;
    c.bytes += size;
    if (c.tracingScopes != 0 && !c.inTrace) [[unlikely]]
        traceAllocation(size);
}

// The variable is read once, at the first scope, and later changes to it have no effect. Unset,
// empty or starting with 0 means off.
bool traceRequested() {
    static const bool requested = [] {
        const char* value = std::getenv("BM_TRACE_ALLOCATIONS");
        return value != nullptr && *value != '\0' && *value != '0';
    }();
    return requested;
}

#if BM_ALLOC_SANITIZER_HOOK

void onSanitizerMalloc(const volatile void*, std::size_t size) { record(size); }
void onSanitizerFree(const volatile void*) {}

// Runs as a constructor, before main(), so the hook is in place when the tests start.
[[gnu::constructor]] void installSanitizerHooks() {
    __sanitizer_install_malloc_and_free_hooks(onSanitizerMalloc, onSanitizerFree);
}

#else

// The caller's address is passed in because taking it here would yield operator new itself, and
// exclusion would never match.
void* allocateOrThrow(std::size_t size, std::size_t alignment, const void* caller) {
    // operator new must return a non-null pointer even for zero bytes; such a request is recorded
    // as one byte.
    if (size == 0) size = 1;
    for (;;) {
        // Plain operator new passes alignment 0 and takes the malloc path; a request for 64 is
        // beyond what malloc guarantees and goes to memalign.
        void* p = alignment > alignof(std::max_align_t) ? __libc_memalign(alignment, size) : __libc_malloc(size);
        if (p != nullptr) {
            record(size, caller);
            return p;
        }
        // Fetched again on each round, because a handler may install another one. A handler that
        // returns means "try again"; leaving the loop without memory takes an exception.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

// Also catches whatever a new-handler throws, since nothing may escape a noexcept function.
void* allocateOrNull(std::size_t size, std::size_t alignment, const void* caller) noexcept {
    try {
        return allocateOrThrow(size, alignment, caller);
    } catch (...) {
        return nullptr;
    }
}

#endif

}  // namespace

#if !BM_ALLOC_SANITIZER_HOOK

// The C allocation functions, counted and forwarded. free() stays the C library's own.
extern "C" {

void* malloc(std::size_t size) noexcept {
    void* p = __libc_malloc(size);
    if (p != nullptr) record(size, __builtin_return_address(0));
    return p;
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    void* p = __libc_calloc(count, size);
    // The product cannot overflow here: calloc returns null when it would.
    if (p != nullptr) record(count * size, __builtin_return_address(0));
    return p;
}

// Each success counts as one allocation of the full new size, even if the block grew in place:
// going from 100 to 150 bytes adds 150, not 50.
void* realloc(void* ptr, std::size_t size) noexcept {
    void* p = __libc_realloc(ptr, size);
    if (p != nullptr) record(size, __builtin_return_address(0));
    return p;
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* p = __libc_memalign(alignment, size);
    if (p != nullptr) record(size, __builtin_return_address(0));
    return p;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    void* p = __libc_memalign(alignment, size);
    if (p != nullptr) record(size, __builtin_return_address(0));
    return p;
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // A power of two shares no bit with the number below it: 16 & 15 is 0, while 24 & 23 is 16 and
    // is refused. Errors are returned as values and leave *out untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    record(size, __builtin_return_address(0));
    *out = p;
    return 0;
}

}  // extern "C"

// These forms go to the C library's allocator directly, not through the malloc above, so one new
// is counted once.
void* operator new(std::size_t size) { return allocateOrThrow(size, 0, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, 0, __builtin_return_address(0)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, 0, __builtin_return_address(0)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, 0, __builtin_return_address(0)); }
void* operator new(std::size_t size, std::align_val_t al) {
    return allocateOrThrow(size, static_cast<std::size_t>(al), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t al) {
    return allocateOrThrow(size, static_cast<std::size_t>(al), __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(al), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(al), __builtin_return_address(0));
}

// Blocks from malloc and memalign are both released by the same free, so each form can ignore its
// size and alignment.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(p); }

#endif  // !BM_ALLOC_SANITIZER_HOOK

namespace eng::test {

AllocationCount threadAllocationCount() { return {tl_counters.allocations, tl_counters.bytes, tl_counters.excluded}; }

bool excludeAllocationsOfLibraries(std::initializer_list<const char*> nameParts) {
#if BM_ALLOC_SANITIZER_HOOK
    (void)nameParts;
    return false;
#else
    struct Search {
        std::initializer_list<const char*> parts;
        int found = 0;
    } search{nameParts};
    // Emptied first, so a call that matches no library also drops the earlier list.
    g_excludedCount = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto& job = *static_cast<Search*>(data);
            if (info->dlpi_name == nullptr || *info->dlpi_name == '\0') return 0;  // the program itself
            bool wanted = false;
            for (const char* part : job.parts) wanted = wanted || std::strstr(info->dlpi_name, part) != nullptr;
            if (!wanted) return 0;
            ++job.found;
            for (int i = 0; i < info->dlpi_phnum && g_excludedCount < kMaxExcludedRanges; ++i) {
                const ElfW(Phdr)& h = info->dlpi_phdr[i];
                // Only executable segments can contain the return address of a call.
                if (h.p_type != PT_LOAD || (h.p_flags & PF_X) == 0) continue;
                // Segment addresses are relative to where the library was loaded: base
                // 0x7f0000000000 with offset 0x1000 begins at 0x7f0000001000.
                const std::uintptr_t begin = info->dlpi_addr + h.p_vaddr;
                g_excluded[g_excludedCount++] = {begin, begin + h.p_memsz};
            }
            return 0;
        },
        &search);
    return search.found > 0;
#endif
}

bool allocationCountingWorks() {
    const std::uint64_t before = tl_counters.allocations;
    // Calls the operator as a function, because a compiler may remove an unused new-expression
    // together with its allocation.
    void* volatile p = ::operator new(8);
    ::operator delete(p);
    return tl_counters.allocations > before;
}

AllocationScope::AllocationScope() {
    if (traceRequested()) {
        // The first backtrace loads the unwinder, which allocates: do it before counting starts.
        void* frame[1];
        (void)backtrace(frame, 1);
        _tracing = true;
        ++tl_counters.tracingScopes;
    }
    // Taken last, so that what the tracing set-up allocates is not charged to this scope.
    _start = threadAllocationCount();
}

AllocationScope::~AllocationScope() { stop(); }

// Subtracts snapshots: a start of 100 and a present total of 103 give 3. The totals belong to the
// calling thread, so an open scope must be read on the thread that made it.
AllocationCount AllocationScope::count() const {
    const AllocationCount end = _stopped ? _end : threadAllocationCount();
    return {end.allocations - _start.allocations, end.bytes - _start.bytes, end.excluded - _start.excluded};
}

void AllocationScope::stop() {
    // A second stop, such as the destructor's after an explicit one, must neither move the frozen
    // end nor lower the tracing count twice.
    if (_stopped) return;
    _end = threadAllocationCount();
    _stopped = true;
    if (_tracing) --tl_counters.tracingScopes;
}

void AllocationScope::restart() {
    // Only a stopped scope gave up its place in the tracing count; adding one for a scope still
    // open would leave tracing on after it ends.
    if (_stopped && _tracing) ++tl_counters.tracingScopes;
    _stopped = false;
    _start = threadAllocationCount();
}

}  // namespace eng::test
