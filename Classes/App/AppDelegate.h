#pragma once
// The application object the engine drives: launch, then background and foreground in pairs.
// Exactly one exists; game_app_init creates it and it lives to the end of the process.
#include "engine/platform/Application.h"

class AppDelegate : private eng::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

private:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
