#pragma once
// Seams over the operating system: wall-clock time, the two random generators the game draws from,
// the platform log and the message box. Tests replace or seed them; nothing here touches a display.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng::sys {

// --- wall clock -------------------------------------------------------------------------------
// Seconds since the epoch, from the system clock unless a test clock is set.
std::int64_t timeNow();
void setClock(std::function<std::int64_t()> clock);
void resetClock();

// --- random numbers ---------------------------------------------------------------------------
// Uniform 32-bit draws. Unseeded, the stream differs from run to run.
std::uint32_t arc4random();
// Uniform in [0, upperBound) without modulo bias; 0 when upperBound < 2.
std::uint32_t arc4random_uniform(std::uint32_t upperBound);
// The 48-bit linear congruential generator: non-negative 31-bit draws. Same stream as the C
// library's lrand48 for the same srand48 seed (and the same default stream when never seeded).
long lrand48();
void srand48(long seed);
// Seeds both generators, so one seed fixes every draw.
void seedRandom(std::uint64_t seed);
// Replace a generator with a scripted source; an empty function restores the built-in one.
void setArc4Random(std::function<std::uint32_t()> source);
void setLrand48(std::function<long()> source);
// Built-in generators, no replacements, lrand48 back at its default stream.
void resetRandom();

// --- platform log -----------------------------------------------------------------------------
enum LogPriority : int { LOG_VERBOSE = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 };

struct PlatformLogLine {
    int priority = LOG_DEBUG;
    std::string tag;
    std::string text;
};

// Recorded, and also sent to the engine log as "[tag] text".
void platformLog(int priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
[[nodiscard]] std::vector<PlatformLogLine> platformLogLines();
void clearPlatformLog();

// --- message box ------------------------------------------------------------------------------
struct MessageBoxRecord {
    std::string title;
    std::string text;
};

// Shows nothing: records the box (and logs it) so tests can check what the player would see.
void messageBox(const char* text, const char* title);
[[nodiscard]] std::vector<MessageBoxRecord> messageBoxes();
void clearMessageBoxes();

}  // namespace eng::sys
