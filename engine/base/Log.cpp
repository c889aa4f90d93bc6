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

void logMessage(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_toStderr) std::fprintf(stderr, "%s\n", line.c_str());
    for (LogCapture* c = g_capture; c; c = c->_outer) c->_lines.push_back(line);
}

void log(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    logMessage(buffer);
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
    if (*p) *p = _outer;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

std::size_t LogCapture::count(const std::string& fragment) const {
    std::size_t n = 0;
    for (const auto& l : _lines)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
