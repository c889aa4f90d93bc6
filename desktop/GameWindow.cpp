/*
 * Opens an SDL window with an OpenGL ES 2 context, feeds its events to the director's view as
 * touches and holds the loop to 60 frames a second. open sets hints, video, GL attributes, window
 * and context in that order, since the later steps use what the earlier ones set. handleEvents
 * drains the queue through handle, which turns positions into frame pixels for touch. The down
 * flags of mouse and fingers, shared with fingerSlot and cancelTouches, decide which moves and
 * releases still count. pace works from a running deadline that setPaced restarts.
 */
#include "desktop/GameWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/render/RasteriserThreads.h"

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;
// Integer division gives 16,666,666 ns, less than a nanosecond short of 1/60 s.
constexpr auto kFrame = std::chrono::nanoseconds(1'000'000'000 / 60);
// Further behind than this, the pacing starts again from now instead of hurrying to catch up.
constexpr auto kGiveUp = std::chrono::milliseconds(250);

enum Phase { Began, Moved, Ended, Cancelled };

// The video driver for the display the environment names, or nullptr for none. Without this SDL
// would go on to drivers that open no window a person can see (an off-screen one, the console's).
const char* displayDriver() {
    // A Wayland session with XWayland usually sets both variables, and X11 is then chosen. A
    // variable that is set but empty counts as unset.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 && *x11) return "x11";
    if (wayland && *wayland) return "wayland";
    return nullptr;
}

// An absolute sleep: precise to well under a millisecond, and no drift from frame to frame.
void sleepUntil(Clock::time_point when) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    // Whole seconds and the remainder: 5,250,000,000 ns becomes 5 s and 250,000,000 ns. As the
    // time is absolute, a sleep cut short by a signal can be repeated with the same value.
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    // steady_clock is CLOCK_MONOTONIC with libstdc++ on Linux.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(int frameWidth, int frameHeight, const std::string& title,
                                             std::string& whyNot) {
    const char* driver = displayDriver();
    if (!driver) {
        whyNot = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    eng::render::limitRasteriserThreads();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);  // SDL_VIDEODRIVER in the environment still wins
    // The renderer's off-screen surfaces come from EGL; the window's context does too.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Fingers are touches already; their copies as mouse clicks would touch twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        whyNot = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // The error text is read first, because the clean-up calls could replace it. This undoes
    // SDL_InitSubSystem, so it is only for failures after that call succeeded.
    auto fail = [&whyNot](const char* what, SDL_Window* window) -> std::unique_ptr<GameWindow> {
        whyNot = std::string(what) + ": " + SDL_GetError();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    };

    // SDL uses these when it makes the window and the context, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // Scaled down, keeping the frame's shape, when the screen is smaller than the frame.
    SDL_Rect usable{0, 0, frameWidth, frameHeight};
    // The rectangle starts as the frame's size, so if neither query fills it the scale stays 1.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    // The smaller ratio makes both sides fit, and 1.0 prevents enlarging: a 640x960 frame with
    // 1280x720 usable gives min(1, 2, 0.75) = 0.75, a 480x720 window.
    const double scale = std::min({1.0, static_cast<double>(usable.w) / frameWidth,
                                   static_cast<double>(usable.h) / frameHeight});
    const int width = std::max(1, static_cast<int>(std::floor(frameWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::floor(frameHeight * scale)));

    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) return fail("no window", nullptr);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return fail("no OpenGL ES 2 context", window);
    // The constructor is private, so std::make_unique cannot reach it. From here the object owns
    // the window and the context, and its destructor cleans up instead of fail.
    std::unique_ptr<GameWindow> self(new GameWindow(window, context, frameWidth, frameHeight));
    // The swap interval applies to the current context, which the new one is. 0 means it was
    // accepted; otherwise pace does all the waiting.
    self->_vsync = SDL_GL_SetSwapInterval(1) == 0;
    return self;
}

GameWindow::GameWindow(SDL_Window* window, void* context, int frameWidth, int frameHeight)
    : _window(window), _context(context), _frameWidth(frameWidth), _frameHeight(frameHeight),
      _deadline(Clock::now()) {}

GameWindow::~GameWindow() {
    // The reverse of open: the context is detached before it is deleted, and the window goes
    // before the video subsystem.
    SDL_GL_MakeCurrent(_window, nullptr);
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GameWindow::makeCurrent() { return SDL_GL_MakeCurrent(_window, _context) == 0; }

void GameWindow::present() { SDL_GL_SwapWindow(_window); }

// The size in pixels, for drawing; windowWidth has the size in the units of mouse positions.
int GameWindow::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int GameWindow::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

int GameWindow::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return w;
}

int GameWindow::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return h;
}

void GameWindow::setPaced(bool paced) {
    _paced = paced;
    // The call stands left of && so that it also runs when pacing is switched off, to turn vsync
    // off. _vsync is then false although the call succeeded.
    _vsync = SDL_GL_SetSwapInterval(paced ? 1 : 0) == 0 && paced;
    // pace leaves the deadline alone while unpaced, so without this the time spent unpaced would
    // count as lateness.
    _deadline = Clock::now();
}

void GameWindow::pace() {
    if (!_paced) return;
    // Counted from the last deadline and not from now, so a late frame shortens the next wait and
    // the average rate holds. With the last deadline at 100 ms the new one is about 116.7: a frame
    // at 110 sleeps 6.7 ms, one at 130 does not sleep, and one after 366.7 starts the pacing
    // again.
    _deadline += kFrame;
    const auto now = Clock::now();
    if (now > _deadline + kGiveUp) {
        _deadline = now;
        return;
    }
    // A working vsync has already waited for the display; a frame that still comes early (no
    // vsync, or a display faster than 60 Hz) waits out the rest of its slot.
    const auto early = _vsync ? std::chrono::milliseconds(4) : std::chrono::milliseconds(0);
    // With vsync a frame up to 4 ms early passes, since a further sleep could miss the next
    // refresh. At 120 Hz a frame comes about 8.3 ms early and does sleep.
    if (now < _deadline - early) sleepUntil(_deadline);
}

bool GameWindow::handleEvents(const Handlers& handlers) {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            // The rest of the queue is still handled, so events behind the close are not left
            // over.
            open = false;
            continue;
        }
        handle(event, handlers);
    }
    return open;
}

void GameWindow::handle(const SDL_Event& event, const Handlers& handlers) {
    // Window coordinates to frame pixels: the window may be a scaled-down frame.
    const float toFrameX = static_cast<float>(_frameWidth) / static_cast<float>(std::max(1, windowWidth()));
    const float toFrameY = static_cast<float>(_frameHeight) / static_cast<float>(std::max(1, windowHeight()));
    // For a 640 wide frame in a 480 wide window the factor is 640 / 480, so a click at x 240 lands
    // on 320.
    const auto frameX = [toFrameX](Sint32 x) { return static_cast<float>(x) * toFrameX; };
    const auto frameY = [toFrameY](Sint32 y) { return static_cast<float>(y) * toFrameY; };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A second press while touch 0 is down is dropped, and so are mouse events SDL made
            // from a finger.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID || _mouseDown)
                break;
            _mouseDown = true;
            _mouseAt[0] = frameX(event.button.x);
            _mouseAt[1] = frameY(event.button.y);
            touch(Began, 0, _mouseAt[0], _mouseAt[1]);
            break;
        case SDL_MOUSEMOTION:
            // Moves count only while the button is held, as a finger does not hover. The position
            // is kept for cancelTouches.
            if (!_mouseDown || event.motion.which == SDL_TOUCH_MOUSEID) break;
            _mouseAt[0] = frameX(event.motion.x);
            _mouseAt[1] = frameY(event.motion.y);
            touch(Moved, 0, _mouseAt[0], _mouseAt[1]);
            break;
        case SDL_MOUSEBUTTONUP:
            // After cancelTouches the flag is already clear, so the late release does not end
            // touch 0 a second time.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID || !_mouseDown)
                break;
            _mouseDown = false;
            touch(Ended, 0, frameX(event.button.x), frameY(event.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a finger going down may claim a slot; a motion or release must already hold
            // one, else it is dropped.
            const int slot = fingerSlot(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
            if (slot < 0) break;
            // SDL gives finger positions as 0 to 1 across the window, so the frame size scales
            // them directly: 0.5 of 640 is 320.
            const float x = event.tfinger.x * static_cast<float>(_frameWidth);
            const float y = event.tfinger.y * static_cast<float>(_frameHeight);
            _fingerAt[slot] = {x, y};
            if (event.type == SDL_FINGERDOWN) {
                _fingerDown[slot] = true;
                touch(Began, slot + 1, x, y);
            } else if (event.type == SDL_FINGERMOTION) {
                touch(Moved, slot + 1, x, y);
            } else {
                _fingerDown[slot] = false;
                touch(Ended, slot + 1, x, y);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    // Hidden and minimised can both arrive for one disappearance; the flag lets
                    // the first through, so background and foreground calls alternate.
                    if (_away) break;
                    _away = true;
                    // A phone cancels the touches of an app it sends away.
                    cancelTouches();
                    // Calling an empty std::function throws, so the check lets a caller leave a
                    // handler out.
                    if (handlers.background) handlers.background();
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    if (!_away) break;
                    _away = false;
                    if (handlers.foreground) handlers.foreground();
                    break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            // Key repeats are ignored, so holding F12 asks for one screenshot.
            if (event.key.keysym.sym == SDLK_F12 && !event.key.repeat && handlers.screenshot) handlers.screenshot();
            break;
        default: break;
    }
}

void GameWindow::touch(int phase, int id, float frameX, float frameY) {
    // Without a view there is nobody to tell and the touch is dropped. The view takes arrays and a
    // count, so one touch passes the addresses of its own values.
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    if (!view) return;
    switch (phase) {
        case Began: view->handleTouchesBegin(1, &id, &frameX, &frameY); break;
        case Moved: view->handleTouchesMove(1, &id, &frameX, &frameY); break;
        case Ended: view->handleTouchesEnd(1, &id, &frameX, &frameY); break;
        default: view->handleTouchesCancel(1, &id, &frameX, &frameY); break;
    }
}

// Cancels each touch that is down at its last known position. With the flags cleared, later moves
// and releases of the same press are ignored until a new press.
void GameWindow::cancelTouches() {
    if (_mouseDown) {
        _mouseDown = false;
        touch(Cancelled, 0, _mouseAt[0], _mouseAt[1]);
    }
    for (int slot = 0; slot < kFingers; ++slot) {
        if (!_fingerDown[slot]) continue;
        _fingerDown[slot] = false;
        touch(Cancelled, slot + 1, _fingerAt[slot][0], _fingerAt[slot][1]);
    }
}

// With `claim` a new finger gets the lowest free slot; without it the finger's own slot is looked
// up. Fingers 7 and 9 take slots 0 and 1, touches 1 and 2; once 7 lifts, the next finger takes
// slot 0. An eleventh finger gets -1, and so do its later events.
int GameWindow::fingerSlot(std::int64_t finger, bool claim) {
    for (int slot = 0; slot < kFingers; ++slot)
        if (_fingerDown[slot] && _fingers[slot] == finger) return claim ? -1 : slot;
    if (!claim) return -1;
    for (int slot = 0; slot < kFingers; ++slot) {
        if (_fingerDown[slot]) continue;
        // The slot is not marked down here; handle does that, and until then the slot still counts
        // as free. The id stays behind after a lift, which is why the lookup above checks
        // _fingerDown too.
        _fingers[slot] = finger;
        return slot;
    }
    return -1;
}

}  // namespace desktop
