/*
 * Formats a log line, prints it to stderr unless that is off, and copies it into every live
 * capture whose prefix it begins with. Captures form a chain through `_outer`, newest first from
 * `g_capture`, and one mutex guards that chain and the stderr switch.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::mutex g_logMutex;
LogCapture* g_capture = nullptr;
bool g_toStderr = true;
}  // namespace

void setLogToStderr(bool enabled) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_toStderr = enabled;
}

void logMessage(std::string_view line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_toStderr) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    for (LogCapture* c = g_capture; c; c = c->_outer)
        if (line.starts_with(c->_prefix)) c->_lines.emplace_back(line);
}

void log(const char* format, ...) {
    // Longer messages are cut to 2047 characters plus the terminator.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
    va_end(args);
    logMessage(std::string_view(buffer));
}

void LogCapture::keepOnly(std::string prefix) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    _prefix = std::move(prefix);
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    _outer = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    // Captures are scoped, so this one is normally the innermost.
    LogCapture** p = &g_capture;
    while (*p && *p != this) p = &(*p)->_outer;
    // If A, then B, are live and A goes first, B's `_outer` takes A's outer, so the chain stays
    // whole.
    if (*p) *p = _outer;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

std::size_t LogCapture::count(const std::string& fragment) const {
    std::size_t n = 0;
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    for (const auto& l : _lines)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
