#pragma once
// Boots the engine headless with a given frame and a fresh writable directory, and launches the
// game through its entry function as the platform glue does.
#include <string>

#include "engine/base/Types.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/platform/Application.h"
#include "engine/resources/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "harness/EngineHarness.h"

namespace game_test {

class GameBoot {
public:
    explicit GameBoot(eng::Size frame = {640.f, 960.f}) : _harness(frame) {
        auto* director = eng::Director::getInstance();
        auto* view = director->getOpenGLView();
        if (!view) {
            view = eng::GLView::createWithRect("test", eng::Rect(0.f, 0.f, frame.width, frame.height));
            director->setOpenGLView(view);
        }
        view->setFrameSize(frame.width, frame.height);
        eng::FileUtils::getInstance()->setWritablePath(_harness.writableDir() + "/");
        eng::UserDefault::setStorePath(_harness.writableDir() + "/UserDefault.sqlite");
        eng::UserDefault::getInstance()->resetForTests();
    }

    // game_app_init, then the engine's launch call.
    bool launch() {
        game_app_init(nullptr);
        auto* app = eng::Application::getInstance();
        return app && app->applicationDidFinishLaunching();
    }
    void background() { eng::Application::getInstance()->applicationDidEnterBackground(); }
    void foreground() { eng::Application::getInstance()->applicationWillEnterForeground(); }

    void step(int frames = 1, float dt = 1.f / 60.f) { _harness.step(frames, dt); }
    eng::test::EngineHarness& harness() { return _harness; }
    static eng::UserDefault* store() { return eng::UserDefault::getInstance(); }

private:
    eng::test::EngineHarness _harness;
};

}  // namespace game_test
