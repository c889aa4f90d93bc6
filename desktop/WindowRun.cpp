#include "desktop/WindowRun.h"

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
    std::unique_ptr<WindowRun> run(new WindowRun(std::move(window)));
    if (!options.mute) {
        if (auto backend = eng::openMixerBackend(whyNot)) {
            eng::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
            run->_sound = true;
        } else {
            eng::log("runner: no audio device (%s); playing silently", whyNot.c_str());
        }
    }
    return run;
}

WindowRun::WindowRun(std::unique_ptr<GameWindow> window) : _window(std::move(window)) {
    _handlers.background = [] {
        if (auto* app = eng::Application::getInstance()) app->applicationDidEnterBackground();
    };
    _handlers.foreground = [] {
        if (auto* app = eng::Application::getInstance()) app->applicationWillEnterForeground();
    };
    _handlers.screenshot = [this] { screenshot(); };
}

WindowRun::~WindowRun() {
    if (_sound) eng::SimpleAudioEngine::getInstance()->setBackend(nullptr);
    // The director outlives the run: it must not keep drawing on a window that is gone.
    if (auto* director = eng::Director::getInstanceIfExists(); director && director->getRenderSurface() == _window.get())
        director->setRenderSurface(nullptr);
}

bool WindowRun::beginFrame() { return _window->handleEvents(_handlers); }

// The director has drawn and presented the frame (nothing while the game is in the background,
// its frame loop stopped): what is left is keeping time.
void WindowRun::endFrame() {
    ++_framesDone;
    _window->pace();
}

void WindowRun::finish() { eng::UserDefault::getInstance()->flush(); }

// The last frame shown, at the frame size, named after its number.
void WindowRun::screenshot() {
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    auto* renderer = eng::Director::getInstance()->getRenderer();
    if (!renderer || !renderer->readFrame(pixels, width, height)) {
        eng::log("runner: no frame drawn yet to take a screenshot of");
        return;
    }
    char name[40];
    std::snprintf(name, sizeof name, "screenshot-%06ld.png", _framesDone - 1);
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + name;
    if (eng::png::writeRgba(path, width, height, pixels.data()))
        eng::log("runner: screenshot written to %s", path.c_str());
    else
        eng::log("runner: cannot write the screenshot %s", path.c_str());
}

}  // namespace desktop
