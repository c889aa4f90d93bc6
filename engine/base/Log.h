#pragma once
// The engine log: printf-style lines to stderr, with a capture that tests can install.
#include <functional>
#include <string>
#include <vector>

namespace eng {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logMessage(const std::string& line);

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

private:
    friend void logMessage(const std::string& line);
    std::vector<std::string> _lines;
    LogCapture* _outer = nullptr;
};

// Silences stderr output (captures still record); the runner and tests may turn it off.
void setLogToStderr(bool enabled);

}  // namespace eng
