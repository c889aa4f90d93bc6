#pragma once
// An X server of the test's own (Xvfb) on a free display, so the window tests need nothing of the
// machine but the xvfb package and never touch a developer's desktop. It goes with the object.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace desktop::test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // One screen of width x height pixels. False, with the reason in `error`, when Xvfb cannot be
    // started or does not report itself ready within a few seconds.
    bool start(int width, int height, std::string& error);
    // What a window manager sends when the user closes a window (this server has none to do it).
    bool askToClose(const std::string& windowId) const;
    // What the window shows now, as upright RGBA rows of its size; empty when it cannot be read.
    [[nodiscard]] std::vector<std::uint8_t> grab(const std::string& windowId, int& width, int& height) const;
    // ":N", once started.
    [[nodiscard]] const std::string& display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
};

}  // namespace desktop::test
