#pragma once
// The director: the view, the running scene, scene replacement (deferred to the next frame),
// pause and resume, the frame loop switch, and the main loop step the platform glue calls.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/RenderTypes.h"

namespace eng {

namespace render {
class Renderer;
class RenderSurface;
}  // namespace render

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();
    // The director if one exists, without creating it (for code that runs during teardown).
    static Director* getInstanceIfExists();
    // Tears the director down so that tests start fresh: the scenes exit and are released, the
    // pool is drained, and the scheduler, action manager and dispatcher are emptied and released
    // (nodes still alive keep their own references). getInstance() then makes a new director.
    static void destroyInstance();

    // Where frames are drawn (not owned): a window's surface, or an off-screen one
    // (render::OffscreenSurface) when there is no window. From then on every frame draws the
    // running scene (the shown scene and the fade colour during a fade) through the renderer.
    // False, with one log line (and the reason in `error`), when GL cannot be set up on it; the
    // engine then runs on without drawing. Null detaches the surface; do that before destroying
    // the surface, or keep it alive until destroyInstance().
    bool setRenderSurface(render::RenderSurface* surface, std::string* error = nullptr);
    [[nodiscard]] render::RenderSurface* getRenderSurface() const;
    [[nodiscard]] render::Renderer* getRenderer() const { return _renderer.get(); }
    // The last drawn frame's figures (zero when nothing is drawn); the update time is filled in
    // whenever a frame runs.
    [[nodiscard]] const render::FrameStats& getFrameStats() const;

    void setOpenGLView(GLView* view);
    [[nodiscard]] GLView* getOpenGLView() const { return _view.get(); }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    [[nodiscard]] bool isDisplayStats() const { return _displayStats; }
    void setAnimationInterval(float interval) { _animationInterval = interval; }
    [[nodiscard]] float getAnimationInterval() const { return _animationInterval; }

    void setContentScaleFactor(float scale);
    [[nodiscard]] float getContentScaleFactor() const { return _contentScaleFactor; }
    // Design points after the policy.
    [[nodiscard]] Size getWinSize() const;
    [[nodiscard]] Size getWinSizeInPixels() const;
    [[nodiscard]] Size getVisibleSize() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const;

    // The first scene: it enters (onEnter, onEnterTransitionDidFinish) at once.
    void runWithScene(Scene* scene);
    // Takes effect at the start of the next frame; the old scene keeps running until then (with a
    // transition, until the transition's midpoint: see Transition.h). The last request wins.
    void replaceScene(Scene* scene);
    // The scene being shown: during a fade, the transition scene.
    [[nodiscard]] Scene* getRunningScene() const { return _runningScene; }
    [[nodiscard]] Scene* getNextScene() const { return _nextScene; }
    // True while a transition scene is the running scene; no touch begins then.
    [[nodiscard]] bool isTransitionRunning() const;
    // Numbers the running scene's nodes in draw order (scene-graph touch priority reads it).
    void updateDrawOrder();

    // Freezes the scheduler and actions; touches are still dispatched.
    void pause();
    void resume();
    [[nodiscard]] bool isPaused() const { return _paused; }
    // With the frame loop stopped, mainLoop does nothing.
    void stopAnimation();
    void startAnimation();
    [[nodiscard]] bool isAnimating() const { return _animating; }

    // One frame: queued main-thread functions, scene switch, then unless paused the actions,
    // the per-frame updates and timers (in that order) and a running transition's clock, then
    // visit (draw order), drawing when a surface is set, autorelease drain. The first dt after a resume or a restart of the
    // frame loop counts as 0; the time scale applies to actions, updates and transitions.
    void mainLoop(float dt);
    [[nodiscard]] std::uint64_t getTotalFrames() const { return _totalFrames; }
    [[nodiscard]] float getDeltaTime() const { return _deltaTime; }
    // Engine time in seconds: the sum of the dt of every frame.
    [[nodiscard]] double getTotalTime() const { return _totalTime; }

    [[nodiscard]] Scheduler* getScheduler() const { return _scheduler.get(); }
    [[nodiscard]] ActionManager* getActionManager() const { return _actionManager.get(); }
    [[nodiscard]] EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }

    // Ends the game: the running scene exits and is released at the next frame.
    void end();
    [[nodiscard]] bool isEnded() const { return _ended; }

private:
    Director();
    ~Director();
    void setNextScene();
    void finishTransition();
    void purge();
    void drawScene();
    static void exitAndRelease(Scene* scene);

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    // Let go of in reverse: the renderer, the view, then what nodes share (nodes that outlive the
    // director hold their own references to these three).
    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;
    RefPtr<GLView> _view;
    std::unique_ptr<render::Renderer> _renderer;
    render::FrameStats _headlessStats;
    float _contentScaleFactor = 1.f;
    float _animationInterval = 1.f / 60.f;
    float _deltaTime = 0.f;
    double _totalTime = 0.0;
    std::uint64_t _totalFrames = 0;
    bool _displayStats = false;
    bool _paused = false;
    bool _animating = true;
    bool _skipNextDelta = false;
    bool _ended = false;
    bool _purgeRequested = false;
    bool _inMainLoop = false;
};

}  // namespace eng
