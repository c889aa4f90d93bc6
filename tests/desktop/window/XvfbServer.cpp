/*
 * Runs a private Xvfb child process and acts as its X client. start launches it, reads the display
 * number from a pipe and stores it. askToClose and grab each open a connection of their own from
 * that stored name and close it again, so they need a successful start first. A positive process
 * id marks a child that the destructor still has to end.
 */
#include "desktop/window/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "desktop/window/Subprocess.h"

extern char** environ;

namespace desktop::test {

XvfbServer::~XvfbServer() {
    // After a failed start, or none, the id is -1, and kill with -1 would signal every process
    // this user may signal.
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    if (waitForExit(_pid, 5.0) < 0) killProcess(_pid);
}

bool XvfbServer::start(int width, int height, std::string& error) {
    // -displayfd: Xvfb picks a free display itself and writes its number once it accepts clients.
    int fds[2];
    if (pipe(fds) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args{"Xvfb",     "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                  std::to_string(width) + "x" + std::to_string(height) + "x24",
                                  "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers borrow the strings' own buffers, so args must stay unchanged until the spawn
    // has returned.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read reports end of file as soon as an Xvfb that fails
    // early exits, instead of waiting out the poll.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        _pid = -1;
        error = std::string("cannot start Xvfb (is the xvfb package installed?): ") + std::strerror(rc);
        return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may arrive in pieces, so the newline marks its end: "9" then "9\n" gives display
    // ":99".
    while (number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 10'000) <= 0) break;
        char buf[16];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        error = "Xvfb did not report a display within 10 s";
        killProcess(_pid);
        _pid = -1;
        return false;
    }
    number.erase(number.find('\n'));
    _display = ":" + number;
    return true;
}

bool XvfbServer::askToClose(const std::string& windowId) const {
    Display* d = XOpenDisplay(_display.c_str());
    if (!d) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(windowId);
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // The empty event mask sends the event to the client that created the window. A nonzero result
    // does not mean that the window has closed.
    const Status sent = XSendEvent(d, event.xclient.window, False, NoEventMask, &event);
    XFlush(d);
    XCloseDisplay(d);
    return sent != 0;
}

std::vector<std::uint8_t> XvfbServer::grab(const std::string& windowId, int& width, int& height) const {
    std::vector<std::uint8_t> rgba;
    Display* d = XOpenDisplay(_display.c_str());
    if (!d) return rgba;
    const Window w = std::stoul(windowId);
    XWindowAttributes attributes{};
    // XGetImage on an unmapped window is an X error, which by default ends the process. On failure
    // width and height keep their old values.
    if (XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable) {
        if (XImage* image = XGetImage(d, w, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)) {
            width = attributes.width;
            height = attributes.height;
            rgba.reserve(static_cast<std::size_t>(width) * height * 4);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    // The shifts fit the 8-bit red, green, blue layout of the 24-bit screen:
                    // 0x336699 becomes 51, 102, 153, 255.
                    rgba.insert(rgba.end(), {static_cast<std::uint8_t>((pixel & image->red_mask) >> 16),
                                             static_cast<std::uint8_t>((pixel & image->green_mask) >> 8),
                                             static_cast<std::uint8_t>(pixel & image->blue_mask), 255});
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return rgba;
}

}  // namespace desktop::test
