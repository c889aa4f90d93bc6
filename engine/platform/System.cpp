/*
 * Supplies time, random numbers, a log and a message box, with sources that can be replaced and
 * output that is recorded. The state lives in the globals below and is read and written under
 * g_mutex; the record getters return copies. The mutex is not recursive, so a replacement function
 * is copied under the lock and called after it is released, and logMessage also runs outside it.
 * The built-in generators step their state while holding the lock, so concurrent callers share one
 * stream without losing a step.
 */
#include "engine/platform/System.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <random>

#include "engine/base/Log.h"

namespace eng::sys {
namespace {

std::mutex g_mutex;
std::function<std::int64_t()> g_clock;

// The POSIX 48-bit generator: X' = (a X + c) mod 2^48, draws are the top 31 bits.
constexpr std::uint64_t kLcgA = 0x5DEECE66DULL;
constexpr std::uint64_t kLcgC = 0xBULL;
constexpr std::uint64_t kLcgMask = (1ULL << 48) - 1;
// glibc starts an unseeded stream from a zero state.
constexpr std::uint64_t kLcgDefault = 0;
std::uint64_t g_lcgState = kLcgDefault;
std::function<long()> g_lrandSource;

// SplitMix64 expands a seed; xoshiro128** makes the 32-bit draws.
std::uint64_t splitMix(std::uint64_t& x) {
    // x is advanced through the reference, so calling again with the same variable gives the next
    // word of the sequence.
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

struct Xoshiro128 {
    std::uint32_t s[4] = {0, 0, 0, 0};
    void seed(std::uint64_t seed) {
        std::uint64_t x = seed;
        std::uint64_t a = splitMix(x), b = splitMix(x);
        s[0] = static_cast<std::uint32_t>(a);
        s[1] = static_cast<std::uint32_t>(a >> 32);
        s[2] = static_cast<std::uint32_t>(b);
        s[3] = static_cast<std::uint32_t>(b >> 32);
        // Shifts and xors of an all-zero state give zero again, so the generator would return 0
        // for good; one set bit prevents that.
        if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
    }
    // k must be from 1 to 31, since a 32-bit shift by 32 is undefined.
    static std::uint32_t rotl(std::uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }
    std::uint32_t next() {
        // The result comes from the state before it is stepped. The order of the updates below is
        // part of the algorithm: moving one changes the stream for a given seed.
        const std::uint32_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 11);
        return result;
    }
};

Xoshiro128 g_arc4;
bool g_arc4Seeded = false;
std::function<std::uint32_t()> g_arc4Source;

// The caller must hold g_mutex; arc4random does. Two 32-bit draws make up the 64-bit seed.
void seedArc4FromSystem() {
    std::random_device rd;
    g_arc4.seed((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    g_arc4Seeded = true;
}

std::vector<PlatformLogLine> g_platformLog;
std::vector<MessageBoxRecord> g_messageBoxes;

}  // namespace

std::int64_t timeNow() {
    std::function<std::int64_t()> clock;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        clock = g_clock;
    }
    if (clock) return clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void setClock(std::function<std::int64_t()> clock) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_clock = std::move(clock);
}

// An empty function is what timeNow takes as "use the system clock".
void resetClock() { setClock(nullptr); }

std::uint32_t arc4random() {
    std::function<std::uint32_t()> source;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_arc4Source) {
            // Seeded on the first built-in draw, unless seedRandom has already done it.
            if (!g_arc4Seeded) seedArc4FromSystem();
            return g_arc4.next();
        }
        source = g_arc4Source;
    }
    // A scripted source may itself draw from the seams, so it runs unlocked.
    return source();
}

std::uint32_t arc4random_uniform(std::uint32_t upperBound) {
    if (upperBound < 2) return 0;
    // Draws below 2^32 mod n would make the low results more likely.
    const std::uint32_t threshold = static_cast<std::uint32_t>(-upperBound) % upperBound;
    for (;;) {
        // For upperBound 10 the threshold is 4294967286 % 10 = 6, so draws 0 to 5 are repeated and
        // the 4294967290 values left divide evenly by 10. A power of two has threshold 0 and
        // repeats nothing. A scripted source has to reach the threshold sooner or later for the
        // loop to end.
        const std::uint32_t r = arc4random();
        if (r >= threshold) return r % upperBound;
    }
}

long lrand48() {
    std::function<long()> source;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_lrandSource) {
            // The product may wrap at 2^64, which does not disturb the low 48 bits the mask keeps.
            // From the zero state the first step gives 11, so the first draw is 11 >> 17 = 0; the
            // second is 2116118.
            g_lcgState = (kLcgA * g_lcgState + kLcgC) & kLcgMask;
            return static_cast<long>(g_lcgState >> 17);
        }
        source = g_lrandSource;
    }
    return source();
}

void srand48(long seed) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the low 32 bits of the seed count, as in the C library.
    g_lcgState = ((static_cast<std::uint64_t>(seed) & 0xFFFFFFFFULL) << 16) | 0x330EULL;
}

// Scripted sources stay in place and still take precedence over the seeded generators.
void seedRandom(std::uint64_t seed) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_arc4.seed(seed);
        g_arc4Seeded = true;
    }
    // Called after the block has released g_mutex, because srand48 locks it itself. It keeps just
    // 32 bits, so the high half is folded in: 0x0000000100000002 seeds it with 3.
    srand48(static_cast<long>(seed ^ (seed >> 32)));
}

void setArc4Random(std::function<std::uint32_t()> source) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_arc4Source = std::move(source);
}

void setLrand48(std::function<long()> source) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lrandSource = std::move(source);
}

void resetRandom() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_arc4Source = nullptr;
    g_lrandSource = nullptr;
    g_lcgState = kLcgDefault;
    // Makes the next built-in draw seed itself from the system again, so an earlier seedRandom no
    // longer has an effect.
    g_arc4Seeded = false;
}

void platformLog(int priority, const char* tag, const char* format, ...) {
    std::string text;
    if (format) {
        va_list args;
        va_start(args, format);
        va_list copy;
        // Measuring uses up a va_list, so it works on a copy and args stays fresh for the real
        // formatting.
        va_copy(copy, args);
        const int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (n > 0) {
            // n leaves out the terminator that vsnprintf also writes, so the buffer gets one more
            // byte and is cut back afterwards. An n of zero or less leaves the text empty, and the
            // line is still recorded.
            text.resize(static_cast<std::size_t>(n) + 1);
            std::vsnprintf(text.data(), text.size(), format, args);
            text.resize(static_cast<std::size_t>(n));
        }
        va_end(args);
    }
    PlatformLogLine line{priority, tag ? tag : "", text};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_platformLog.push_back(line);
    }
    logMessage("[" + line.tag + "] " + line.text);
}

std::vector<PlatformLogLine> platformLogLines() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_platformLog;
}

void clearPlatformLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_platformLog.clear();
}

void messageBox(const char* text, const char* title) {
    MessageBoxRecord box{title ? title : "", text ? text : ""};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_messageBoxes.push_back(box);
    }
    logMessage("MessageBox '" + box.title + "': " + box.text);
}

std::vector<MessageBoxRecord> messageBoxes() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_messageBoxes;
}

void clearMessageBoxes() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messageBoxes.clear();
}

}  // namespace eng::sys
