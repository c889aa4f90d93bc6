#pragma once
// The application object the platform glue drives: one launch handler, then background and
// foreground handlers in pairs (background first).

namespace eng {

class Application {
public:
    // The single application object (the last one constructed), or nullptr.
    static Application* getInstance();
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace eng

// The game's entry function: the platform glue calls it once, when the host first creates the
// drawing surface and before the launch handler. It creates the application object.
// `env` is the calling thread's JNIEnv, or nullptr without a JVM.
extern "C" void game_app_init(void* env);
