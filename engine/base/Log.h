#pragma once
// The engine log: printf-style lines to stderr, with a capture that tests can install. Writing a
// line allocates nothing (a capture keeps a copy of the lines it keeps).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logMessage(std::string_view line);

// Every line logged while a capture lives is also recorded in it (captures nest).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    [[nodiscard]] const std::vector<std::string>& lines() const { return _lines; }
    [[nodiscard]] bool contains(const std::string& fragment) const;
    [[nodiscard]] std::size_t count(const std::string& fragment) const;
    void clear() { _lines.clear(); }
    // From now on keeps only the lines that begin with `prefix` (empty: every line), so a test can
    // count what a frame allocates without the copies of lines it does not read.
    void keepOnly(std::string prefix);

private:
    friend void logMessage(std::string_view line);
    std::vector<std::string> _lines;
    std::string _prefix;
    LogCapture* _outer = nullptr;
};

// Silences stderr output (captures still record); the runner and tests may turn it off.
void setLogToStderr(bool enabled);

}  // namespace eng
