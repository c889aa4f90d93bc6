// Preloaded into a program that shows its frames with SDL_GL_SwapWindow (the runner, today's
// runner, the window peer), it notes when each swap returns and at exit writes the intervals
// between them, in milliseconds, one a line, to the file BM_SWAP_TIMES names, leaving out the first
// BM_SWAP_SKIP (default 0). bench/window.py measures every program the same way with it.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Record {
    std::vector<Clock::time_point> swaps;
    Record() { swaps.reserve(1 << 16); }
    ~Record() {
        const char* path = std::getenv("BM_SWAP_TIMES");
        if (!path) return;
        const char* skipText = std::getenv("BM_SWAP_SKIP");
        const std::size_t skip = skipText ? std::strtoul(skipText, nullptr, 10) : 0;
        FILE* out = std::fopen(path, "w");
        if (!out) return;
        for (std::size_t i = skip + 1; i < swaps.size(); ++i)
            std::fprintf(out, "%.4f\n", std::chrono::duration<double, std::milli>(swaps[i] - swaps[i - 1]).count());
        std::fclose(out);
    }
};

Record g_record;

}  // namespace

extern "C" void SDL_GL_SwapWindow(void* window) {
    using Swap = void (*)(void*);
    static Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    next(window);
    if (g_record.swaps.size() < g_record.swaps.capacity()) g_record.swaps.push_back(Clock::now());
}
