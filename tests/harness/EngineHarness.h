#pragma once
// Boots the headless engine for a test: a view with a chosen frame size, the game's design
// resolution (320 x 480 fixed width, 480 x 320 on a wide frame) at content scale 2, a temporary
// writable directory with the shipped Resources on the search paths, fixed-dt frame stepping,
// touches at design points and captured log lines. Destroying it tears the director down and
// puts the engine's seams (random streams, clock, recorded platform calls) back, so the next test
// in the same process starts as if in a fresh one.
#include <string>

#include "harness/TempDir.h"

#include "engine/base/Log.h"
#include "engine/base/Types.h"

namespace eng {
class Director;
class GLView;
}  // namespace eng

namespace eng::test {

class EngineHarness {
public:
    // With `setUpDesign` false the view keeps its frame size only, for tests of the view itself.
    explicit EngineHarness(Size frameSize = {640.f, 960.f}, bool setUpDesign = true);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // Runs n frames of `dt` seconds each through the director's main loop.
    void step(int frames = 1, float dt = 1.f / 60.f);
    // Runs frames until `seconds` of frame time have passed (rounded to whole frames).
    void advance(float seconds, float dt = 1.f / 60.f);

    // Touches at design points, sent through the view as the platform would send them.
    void touchDown(int id, const Vec2& designPoint);
    void touchMove(int id, const Vec2& designPoint);
    void touchUp(int id, const Vec2& designPoint);
    void touchCancel(int id, const Vec2& designPoint);
    // Down and up at the same point, within one frame.
    void tap(const Vec2& designPoint, int id = 0);

    [[nodiscard]] Director* director() const;
    [[nodiscard]] GLView* view() const;
    [[nodiscard]] const std::string& writableDir() const { return _writableDir; }
    // State outside the engine (a game's singletons) is put back by hooks its test support adds;
    // they run when a harness is made and when it goes.
    static void addResetHook(void (*hook)());
    [[nodiscard]] LogCapture& logs() { return _logs; }

private:
    enum class Phase { BEGIN, MOVE, END, CANCEL };
    void sendTouch(Phase phase, int id, const Vec2& designPoint);

    static void runResetHooks();

    LogCapture _logs;  // first, so that it records the set-up too
    TempDir _dir{"bm_test"};
    std::string _writableDir;
};

}  // namespace eng::test
