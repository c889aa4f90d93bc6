#include "desktop/WindowRun.h"

#include <SDL.h>

#include <string>

#include "desktop/GameWindow.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/mixer/MixerBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/UserDefault.h"

namespace desktop {
namespace {

constexpr const char* kTitle = "Brindlemarsh";

using ClearColor = void (*)(float, float, float, float);
using Clear = void (*)(unsigned);
constexpr unsigned kColorBufferBit = 0x4000;

}  // namespace

std::unique_ptr<WindowRun> WindowRun::open(const RunnerOptions& options) {
    if (options.headless) return nullptr;
    std::string whyNot;
    auto window = GameWindow::open(options.frameWidth, options.frameHeight, kTitle, whyNot);
    if (!window) {
        eng::log("runner: %s; running headless", whyNot.c_str());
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
    _window->makeCurrent();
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
}

bool WindowRun::beginFrame() { return _window->handleEvents(_handlers); }

void WindowRun::endFrame() {
    // A hidden window shows nothing (and some displays never let a swap to it finish); the game
    // is in the background then and the frames only keep time.
    if (!_window->isAway()) {
        // Until the renderer draws into the window, each frame is a cleared one.
        static auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
        static auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
        if (clearColor && clear) {
            clearColor(0.1f, 0.1f, 0.12f, 1.f);
            clear(kColorBufferBit);
        }
        _window->present();
    }
    _window->pace();
}

void WindowRun::finish() { eng::UserDefault::getInstance()->flush(); }

void WindowRun::screenshot() { eng::log("runner: screenshots come with the renderer"); }

}  // namespace desktop
