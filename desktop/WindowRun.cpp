/*
 * Ties a game run to a real window. open builds the run in stages and gives up with nullptr if the
 * window or its render surface fails, while missing sound is merely logged. The run then brackets
 * every frame's update with beginFrame and endFrame, which share the frame count and the timing
 * samples, and finish prints those samples. The destructor takes back what was lent to the shared
 * audio engine and director.
 */
#include "desktop/WindowRun.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/GameWindow.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/mixer/MixerBackend.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/storage/UserDefault.h"

namespace desktop {
namespace {

constexpr const char* kTitle = "Brindlemarsh";

}  // namespace

std::unique_ptr<WindowRun> WindowRun::open(const RunnerOptions& options) {
    if (options.headless) return nullptr;
    std::string whyNot;
    auto window = GameWindow::open(options.frameWidth, options.frameHeight, kTitle, whyNot);
    if (!window) {
        eng::log("runner: %s; running headless", whyNot.c_str());
        return nullptr;
    }
    // The renderer draws each frame into the window and presents it.
    if (!eng::Director::getInstance()->setRenderSurface(window.get(), &whyNot)) {
        eng::log("runner: the window cannot be drawn in (%s); running headless", whyNot.c_str());
        return nullptr;
    }
    if (options.unpaced) window->setPaced(false);
    std::unique_ptr<WindowRun> run(new WindowRun(std::move(window)));
    if (options.stats) {
        run->_stats = true;
        // The reserved capacity is also the limit on samples kept: the requested frames up to
        // 1048576, or 65536 (about 18 minutes at 60 a second) when no count was given.
        const long frames = options.frames ? std::min(*options.frames, 1L << 20) : 1L << 16;
        run->_intervals.reserve(static_cast<std::size_t>(frames));
        run->_busy.reserve(static_cast<std::size_t>(frames));
    }
    if (!options.mute) {
        if (auto backend = eng::openMixerBackend(whyNot)) {
            eng::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
            // Tells the destructor that the audio backend came from this run and has to be taken
            // out again.
            run->_sound = true;
        } else {
            eng::log("runner: no audio device (%s); playing silently", whyNot.c_str());
        }
    }
    return run;
}

// The lifecycle handlers look the application up at each call, as there may be none. The
// screenshot handler holds `this`, so the handlers must not outlive the run.
WindowRun::WindowRun(std::unique_ptr<GameWindow> window) : _window(std::move(window)) {
    _handlers.background = [] {
        if (auto* app = eng::Application::getInstance()) app->applicationDidEnterBackground();
    };
    _handlers.foreground = [] {
        if (auto* app = eng::Application::getInstance()) app->applicationWillEnterForeground();
    };
    _handlers.screenshot = [this] { screenshot(); };
}

// The body runs before the members are destroyed, so _window still points to a live window for the
// comparison. A surface set by someone else since is left in place.
WindowRun::~WindowRun() {
    if (_sound) eng::SimpleAudioEngine::getInstance()->setBackend(nullptr);
    // The director outlives the run: it must not keep drawing on a window that is gone.
    if (auto* director = eng::Director::getInstanceIfExists(); director && director->getRenderSurface() == _window.get())
        director->setRenderSurface(nullptr);
}

bool WindowRun::beginFrame() {
    // Taken before the events, so that handling them counts towards the frame's own time.
    if (_stats) _frameStart = std::chrono::steady_clock::now();
    return _window->handleEvents(_handlers);
}

// The director has drawn and presented the frame (nothing while the game is in the background,
// its frame loop stopped): what is left is keeping time.
void WindowRun::endFrame() {
    ++_framesDone;
    if (_stats) {
        // Read before pace(), which keeps the waiting out of the busy time.
        const auto presented = std::chrono::steady_clock::now();
        // Stops sampling once the reserved room is full, so the vector never reallocates in
        // mid-run; later frames are missing from the figures.
        if (_busy.size() < _busy.capacity())
            _busy.push_back(std::chrono::duration<double>(presented - _frameStart).count());
    }
    _window->pace();
    if (_stats) {
        const auto shown = std::chrono::steady_clock::now();
        // The first frame has no earlier one to measure from, so 100 frames give 100 busy times
        // but 99 intervals.
        if (_lastShown != std::chrono::steady_clock::time_point{} && _intervals.size() < _intervals.capacity())
            _intervals.push_back(std::chrono::duration<double>(shown - _lastShown).count());
        _lastShown = shown;
    }
}

namespace {

// Sorts its own copy. With 200 samples the median is values[100], the p99 values[198] and the
// maximum values[199]. Samples are in seconds and printed in milliseconds.
void printSpread(const char* name, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2];
    const double p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    std::printf("%-20s %8.3f %8.3f %8.3f\n", name, median * 1e3, p99 * 1e3, values.back() * 1e3);
}

}  // namespace

// The settings are flushed before the early return, so this happens with or without stats.
void WindowRun::finish() {
    eng::UserDefault::getInstance()->flush();
    if (!_stats) return;
    std::printf("%-20s %8s %8s %8s\n", "window", "median", "p99", "max");
    printSpread("frame interval ms", _intervals);
    printSpread("frame's own ms", _busy);
    std::fflush(stdout);
}

// The next frame drawn, at the frame size, named after its number: a frame drawn straight into
// the window cannot be read back once it is shown.
void WindowRun::screenshot() {
    auto* renderer = eng::Director::getInstance()->getRenderer();
    if (!renderer || !renderer->isReady()) {
        eng::log("runner: nothing is drawn to take a screenshot of");
        return;
    }
    // Copied now because the callback may run after _framesDone has moved on. The count starts at
    // 0: with 41 frames finished, the file is screenshot-000041.png.
    const long frame = _framesDone;
    renderer->readNextFrame([frame](const std::vector<std::uint8_t>& pixels, int width, int height) {
        char name[40];
        // Six digits is a minimum width, and the buffer has room for the longest 64-bit number.
        std::snprintf(name, sizeof name, "screenshot-%06ld.png", frame);
        const std::string path = eng::FileUtils::getInstance()->getWritablePath() + name;
        if (eng::png::writeRgba(path, width, height, pixels.data()))
            eng::log("runner: screenshot written to %s", path.c_str());
        else
            eng::log("runner: cannot write the screenshot %s", path.c_str());
    });
}

}  // namespace desktop
