// The window's events as the game receives them, pushed into SDL's queue in this process: touch
// screens the X server cannot imitate, exact positions through a scaled window, and the handlers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/GameWindow.h"
#include "desktop/window/XvfbServer.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"
#include "harness/EngineHarness.h"

namespace desktop::test {
namespace {

// One touch callback as the listener saw it. Equality compares the floats exactly, which works
// because the positions used here scale to whole design points. The design origin is at the
// bottom, so y runs opposite to window and finger coordinates.
struct Seen {
    char phase;  // b m e c
    int id;
    float x, y;  // design points
    bool operator==(const Seen&) const = default;
};

// Found by GoogleTest through the argument's namespace, so a failed comparison prints entries such
// as b1@(80,240) instead of raw bytes.
void PrintTo(const Seen& s, std::ostream* os) { *os << s.phase << s.id << "@(" << s.x << "," << s.y << ")"; }

class GameWindowEvents : public ::testing::Test {
protected:
    // Builds the chain that the tests drive: X server, window, running scene, then a listener that
    // writes each touch into seen. A failed ASSERT here skips the test body, but TearDown still
    // runs and copes with a null window.
    void SetUp() override {
        std::string error;
        // A screen shorter than the frame: the window is the frame at 5/8.
        ASSERT_TRUE(x.start(800, 600, error)) << "the window tests need their own X server: " << error;
        // Has to come before the window opens, because SDL's X11 driver picks its server from
        // DISPLAY when it connects.
        setenv("DISPLAY", x.display().c_str(), 1);
        window = GameWindow::open(640, 960, "Brindlemarsh", error);
        ASSERT_NE(window, nullptr) << error;
        // The height sets the scale: 600 / 960 = 0.625, and 640 x 0.625 = 400.
        ASSERT_EQ(window->windowWidth(), 400);
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        auto* listener = eng::EventListenerTouchOneByOne::create();
        // Makes one recording callback per phase letter, so the listener callbacks share the same
        // code and differ only in the letter.
        auto note = [this](char phase) {
            return [this, phase](eng::Touch* t, eng::Event*) {
                seen.push_back({phase, t->getID(), t->getLocation().x, t->getLocation().y});
            };
        };
        // Wrapped because this callback must return a bool, which the recorder from note does not.
        listener->onTouchBegan = [note](eng::Touch* t, eng::Event* e) {
            note('b')(t, e);
            return true;
        };
        listener->onTouchMoved = note('m');
        listener->onTouchEnded = note('e');
        listener->onTouchCancelled = note('c');
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        handlers.background = [this] { ++backgrounds; };
        handlers.foreground = [this] { ++foregrounds; };
        handlers.screenshot = [this] { ++screenshots; };
        // Pumping first moves what the X server has already sent into SDL's queue, so that the
        // flush can drop it. Otherwise the window's own show or focus events could mix with the
        // pushed ones.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // what the new window itself brought
    }
    // Closes the window while the X server and the engine, both fixture members, are still alive.
    void TearDown() override { window.reset(); }

    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error, so only 1 will do.
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // SDL gives finger positions as fractions of the window, 0 to 1 from the top left, so they
    // need no window size.
    void finger(Uint32 type, SDL_FingerID id, float x01, float y01) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x01;
        e.tfinger.y = y01;
        push(e);
    }
    // Takes window pixels, not frame pixels. Motion and button events use different members of the
    // SDL_Event union, so only the one that matches the type is filled in.
    void mouse(Uint32 type, int wx, int wy, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = wx;
            e.motion.y = wy;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = wx;
            e.button.y = wy;
        }
        push(e);
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }
    void key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }

    // Declared before the window, so it is destroyed after it.
    eng::test::EngineHarness engine;  // the game's view: 640 x 960 frame, 320 x 480 design
    XvfbServer x;
    std::unique_ptr<GameWindow> window;
    GameWindow::Handlers handlers;
    std::vector<Seen> seen;
    int backgrounds = 0, foregrounds = 0, screenshots = 0;
};

// Finger ids from SDL can be any large number; the game sees small ones, handed out from 1 in
// order of arrival, with 0 kept for the mouse. For the click at window (100, 150), dividing by
// 0.625 gives frame (160, 240), halving gives (80, 120), and flipping y gives 480 - 120 = 360.
TEST_F(GameWindowEvents, FingersAreTouchesOfTheirOwnAndTheMouseIsTouchZeroThroughTheScaling) {
    finger(SDL_FINGERDOWN, 987654321, 0.25f, 0.5f);  // frame (160, 480): design (80, 240)
    finger(SDL_FINGERDOWN, 42, 0.75f, 0.25f);        // frame (480, 240): design (240, 360)
    mouse(SDL_MOUSEBUTTONDOWN, 100, 150);             // window (100, 150) = frame (160, 240): design (80, 360)
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);  // a finger's copy as a click: ignored
    mouse(SDL_MOUSEMOTION, 200, 300);                 // frame (320, 480): design (160, 240)
    finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 987654321, 0.25f, 0.5f);
    mouse(SDL_MOUSEBUTTONUP, 200, 300);
    mouse(SDL_MOUSEBUTTONUP, 200, 300, 0, SDL_BUTTON_RIGHT);  // other buttons are not touches
    finger(SDL_FINGERUP, 42, 0.5f, 0.5f);
    // Both earlier fingers are up by now, so SDL finger 7 becomes touch 1 rather than 3.
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);  // the first id is free again
    ASSERT_TRUE(window->handleEvents(handlers));

    EXPECT_EQ(seen, (std::vector<Seen>{{'b', 1, 80, 240},
                                       {'b', 2, 240, 360},
                                       {'b', 0, 80, 360},
                                       {'m', 0, 160, 240},
                                       {'m', 2, 160, 240},
                                       {'e', 1, 80, 240},
                                       {'e', 0, 160, 240},
                                       {'e', 2, 160, 240},
                                       {'b', 1, 160, 240}}));
}

// SDL may report one disappearance as both hidden and minimised, so the window has to act on the
// change of state and not on each event. Open touches are cancelled at their last position, mouse
// first here, and a later release of the same button must add nothing to seen.
TEST_F(GameWindowEvents, HidingOrMinimisingIsOneTripToTheBackgroundAndCancelsTheTouches) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 150);
    finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    windowEvent(SDL_WINDOWEVENT_HIDDEN);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);  // the same trip
    mouse(SDL_MOUSEBUTTONUP, 100, 150);      // the cancelled touch does not end again
    ASSERT_TRUE(window->handleEvents(handlers));
    EXPECT_EQ(backgrounds, 1);
    EXPECT_EQ(foregrounds, 0);
    EXPECT_EQ(seen, (std::vector<Seen>{{'b', 0, 80, 360}, {'b', 1, 160, 240}, {'c', 0, 80, 360}, {'c', 1, 160, 240}}));
    EXPECT_TRUE(window->isAway());

    // Shown and restored together make one return, then a second full trip follows. The counters
    // run on from the first half, hence 2 and 2.
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(window->handleEvents(handlers));
    EXPECT_EQ(backgrounds, 2);
    EXPECT_EQ(foregrounds, 2);
    EXPECT_FALSE(window->isAway());
}

TEST_F(GameWindowEvents, F12AsksForAScreenshotOncePerPress) {
    key(SDLK_F12);
    key(SDLK_F12, true);  // held down: the key repeats
    key(SDLK_F11);
    key(SDLK_ESCAPE);
    ASSERT_TRUE(window->handleEvents(handlers));
    EXPECT_EQ(screenshots, 1);
}

// The quit goes in ahead of the key press, so the count of 1 proves that handleEvents empties the
// queue before it returns false.
TEST_F(GameWindowEvents, QuitEndsTheWindowsEventsAfterTheRestAreHandled) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    key(SDLK_F12);
    EXPECT_FALSE(window->handleEvents(handlers));
    EXPECT_EQ(screenshots, 1);
}

// The surface has the scaled window's size, 400 x 600, not the 640 x 960 of the frame.
TEST_F(GameWindowEvents, TheSurfaceIsTheWindowsPixels) {
    EXPECT_TRUE(window->makeCurrent());
    EXPECT_EQ(window->pixelWidth(), 400);
    EXPECT_EQ(window->pixelHeight(), 600);
}

}  // namespace
}  // namespace desktop::test
