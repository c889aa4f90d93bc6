#pragma once
// What a run does only in a window: opening it (or saying in one line why the run stays
// headless), the sound, each frame's events, showing the frame at 60 frames a second of real
// time, and the clean end. A headless run has none of it and goes as fast as it can.
#include <chrono>
#include <memory>
#include <vector>

#include "desktop/GameWindow.h"
#include "desktop/RunnerOptions.h"

namespace desktop {

class WindowRun {
public:
    // nullptr when the run stays headless: --headless, no display, or no window to be had (the
    // last two logged in one line).
    static std::unique_ptr<WindowRun> open(const RunnerOptions& options);
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // Before a frame's update: the window's input goes to the game. False once the window was
    // closed.
    bool beginFrame();
    // After the update, which drew and presented the frame: waits for the next frame's time.
    void endFrame();
    // The end of the run, however it came: the settings store is flushed, and with --stats the
    // window's frame intervals (median, 99th percentile, most) and each frame's own time, from its
    // events to its present, are printed.
    void finish();

    [[nodiscard]] GameWindow& window() { return *_window; }

private:
    explicit WindowRun(std::unique_ptr<GameWindow> window);
    void screenshot();

    std::unique_ptr<GameWindow> _window;
    GameWindow::Handlers _handlers;
    long _framesDone = 0;
    bool _sound = false;
    bool _stats = false;
    std::chrono::steady_clock::time_point _frameStart{};
    std::chrono::steady_clock::time_point _lastShown{};
    std::vector<double> _intervals;  // seconds between frames shown, with --stats
    std::vector<double> _busy;       // seconds from a frame's events to its present
};

}  // namespace desktop
