#pragma once
// The desktop window: an SDL2 window with an OpenGL ES 2 context for the renderer, as large as
// the frame or scaled down to fit a smaller screen. Its events become what a phone gives the
// game: the left mouse button is touch 0, touch-screen fingers are touches of their own, and
// hiding or minimising the window is going to the background, showing it again coming back.
// Everything runs on the main thread; only desktop/ includes SDL.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/RenderSurface.h"

struct SDL_Window;
union SDL_Event;

namespace desktop {

class GameWindow final : public eng::render::RenderSurface {
public:
    // What the window reports besides touches.
    struct Handlers {
        std::function<void()> background;
        std::function<void()> foreground;
        std::function<void()> screenshot;  // F12
    };

    // nullptr, with the reason in `whyNot`, when there is no display or no window or GL ES 2
    // context can be made there.
    static std::unique_ptr<GameWindow> open(int frameWidth, int frameHeight, const std::string& title,
                                            std::string& whyNot);
    ~GameWindow() override;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    bool makeCurrent() override;
    void present() override;
    [[nodiscard]] int pixelWidth() const override;
    [[nodiscard]] int pixelHeight() const override;

    // Handles the events that came since the last call. False once the window was closed or the
    // process asked to end (Ctrl-C, SIGTERM).
    bool handleEvents(const Handlers& handlers);
    // Waits out the rest of this frame's 1/60 s of real time (the display's refresh does the
    // waiting when vsync is on); unpaced, it does not wait at all.
    void pace();
    void setPaced(bool paced);

    [[nodiscard]] bool hasVsync() const { return _vsync; }
    // The window's size in its own coordinates, which mouse positions use.
    [[nodiscard]] int windowWidth() const;
    [[nodiscard]] int windowHeight() const;
    [[nodiscard]] bool isAway() const { return _away; }

private:
    GameWindow(SDL_Window* window, void* context, int frameWidth, int frameHeight);
    void handle(const SDL_Event& event, const Handlers& handlers);
    void touch(int phase, int id, float frameX, float frameY);
    void cancelTouches();
    // A finger's touch id (1 and up; the mouse is 0), or -1 when none is free or known.
    int fingerSlot(std::int64_t finger, bool claim);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    int _frameWidth = 0;
    int _frameHeight = 0;
    bool _vsync = false;
    bool _paced = true;
    bool _away = false;
    bool _mouseDown = false;
    static constexpr int kFingers = 10;
    std::array<std::int64_t, kFingers> _fingers{};
    std::array<bool, kFingers> _fingerDown{};
    std::array<std::array<float, 2>, kFingers> _fingerAt{};  // the last frame position of each finger
    float _mouseAt[2] = {0.f, 0.f};
    std::chrono::steady_clock::time_point _deadline{};
};

}  // namespace desktop
