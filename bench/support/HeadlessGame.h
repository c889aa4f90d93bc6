#pragma once
// The game booted headless for a benchmark, the way the platform glue starts it: a view with a
// frame size, a temporary writable directory and the shipped Resources, the game's entry function
// and launch, then frames through the director's main loop at a fixed 1/60 s and touches through
// the view. One at a time per process; destroying it tears the engine down for the next.
#include <string>

#include "engine/base/Types.h"

namespace eng {
class Scene;
}

namespace bench {

inline constexpr float kFrameSeconds = 1.f / 60.f;

class HeadlessGame {
public:
    struct Options {
        eng::Size frame{640.f, 1136.f};  // a tall phone: a 320 x 568 visible area
        bool sound = true;               // off: effects and music are switched off in the settings
    };

    HeadlessGame();
    explicit HeadlessGame(Options options);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // The entry function and the launch: the title with its opening runs afterwards.
    bool launch();
    void step(int frames = 1);
    void advance(float seconds);

    // One finger at a design point, sent through the view as the platform sends it.
    void touchDown(int id, const eng::Vec2& designPoint);
    void touchMove(int id, const eng::Vec2& designPoint);
    void touchUp(int id, const eng::Vec2& designPoint);

    [[nodiscard]] eng::Scene* runningScene() const;
    [[nodiscard]] const std::string& writableDir() const { return _writableDir; }

private:
    Options _options;
    std::string _writableDir;
};

}  // namespace bench
