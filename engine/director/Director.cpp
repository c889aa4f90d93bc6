/*
 * Owns the single director and advances the engine one frame per mainLoop() call. The running and
 * pending scenes are raw pointers that each stand for one counted reference, taken by
 * runWithScene() or replaceScene() and normally handed on or given up through exitAndRelease().
 * Replacing a running scene and ending the game only record a request, which the next frame
 * carries out, so a scene is not torn down inside its own callbacks. The state is unsynchronised,
 * so calls belong on one thread.
 */
#include "engine/director/Director.h"

#include <chrono>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/director/GLView.h"
#include "engine/director/Transition.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Renderer.h"
#include "engine/scheduler/Scheduler.h"

namespace eng {

namespace {
Director* g_director = nullptr;
}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::getInstanceIfExists() { return g_director; }

void Director::destroyInstance() {
    Director* d = g_director;
    if (!d) return;
    // Scenes leave while the scheduler, action manager and dispatcher are still whole; objects
    // they free may reach back to the director, so it stays registered until the end.
    if (Scene* next = d->_nextScene) {
        // Cleared before the release, so code run by the scene's destructor does not find a dying
        // scene. A pending scene gets no exit calls.
        d->_nextScene = nullptr;
        next->release();
    }
    if (Scene* running = d->_runningScene) {
        d->_runningScene = nullptr;
        exitAndRelease(running);
    }
    // Drained once while the services still hold their entries, and again below for whatever
    // emptying them put in the pool.
    AutoreleasePool::getInstance().clear();
    d->_eventDispatcher->removeAllEventListeners();
    d->_actionManager->removeAllActions();
    d->_scheduler->unscheduleAll();
    AutoreleasePool::getInstance().clear();
    // Programs go while their context is still current.
    GLProgramCache::destroyInstance();
    // Deleted before the pointer is cleared: otherwise a getInstance() call from a destructor
    // would create a second director.
    delete d;
    g_director = nullptr;
}

Director::Director()
    : _scheduler(RefPtr<Scheduler>::adopt(new Scheduler())),
      _actionManager(RefPtr<ActionManager>::adopt(new ActionManager())),
      _eventDispatcher(RefPtr<EventDispatcher>::adopt(new EventDispatcher())),
      _renderer(std::make_unique<render::Renderer>()) {}

// Defined here because the unique_ptr needs the complete Renderer type to delete it.
Director::~Director() = default;

void Director::setOpenGLView(GLView* view) { _view = view; }

bool Director::setRenderSurface(render::RenderSurface* surface, std::string* error) {
    return _renderer->setSurface(surface, error);
}

render::RenderSurface* Director::getRenderSurface() const { return _renderer->getSurface(); }

const render::FrameStats& Director::getFrameStats() const {
    // Without a ready renderer only the update time is filled in; the other figures keep their
    // defaults.
    return _renderer->isReady() ? _renderer->getLastFrameStats() : _headlessStats;
}

void Director::drawScene() {
    if (!_renderer->isReady() || !_view || !_runningScene) return;
    _renderer->beginFrame(*_view);
    _runningScene->visit(*_renderer, AffineTransform::IDENTITY);
    _renderer->endFrame();
}

void Director::setContentScaleFactor(float scale) {
    // Written as a negated comparison so that NaN fails too; isfinite() then rejects infinity.
    if (!(scale > 0.f) || !std::isfinite(scale)) {
        log("Director: content scale factor %f ignored (must be positive)", static_cast<double>(scale));
        return;
    }
    _contentScaleFactor = scale;
}

// Zero without a view, so check before dividing by it.
Size Director::getWinSize() const { return _view ? _view->getDesignResolutionSize() : Size::ZERO; }

Size Director::getWinSizeInPixels() const { return getWinSize() * _contentScaleFactor; }

Size Director::getVisibleSize() const { return _view ? _view->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _view ? _view->getVisibleOrigin() : Vec2::ZERO; }

bool Director::isTransitionRunning() const { return dynamic_cast<TransitionScene*>(_runningScene) != nullptr; }

void Director::updateDrawOrder() {
    if (!_runningScene) return;
    std::uint64_t counter = 1;
    _runningScene->visit(counter);
}

// The release comes last because it may free the scene. Callers first point _runningScene
// elsewhere, so the exit callbacks do not see the leaving scene as the running one.
void Director::exitAndRelease(Scene* scene) {
    scene->onExitTransitionDidStart();
    scene->onExit();
    scene->cleanup();
    scene->release();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director: runWithScene with no scene (ignored)");
        return;
    }
    if (_runningScene) {
        log("Director: runWithScene while a scene runs; replacing it instead");
        replaceScene(scene);
        return;
    }
    if (dynamic_cast<TransitionScene*>(scene)) {
        log("Director: runWithScene with a transition (ignored: there is no scene to leave)");
        return;
    }
    // Retained and registered before onEnter(), so the callback can already find it through
    // getRunningScene().
    scene->retain();
    _runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director: replaceScene with no scene (ignored)");
        return;
    }
    if (!_runningScene) {
        // With nothing to fade from, the transition is unwrapped and its incoming scene enters at
        // once.
        if (auto* t = dynamic_cast<TransitionScene*>(scene)) scene = t->getInScene();
        runWithScene(scene);
        return;
    }
    if (scene == _runningScene) {
        log("Director: replaceScene with the running scene (ignored)");
        return;
    }
    // The last request before the next frame wins.
    scene->retain();
    // The new scene was retained first, so asking twice for the same pending scene cannot free it
    // in between.
    if (_nextScene) _nextScene->release();
    _nextScene = scene;
}

// Needs a pending scene, which mainLoop() checks. Its reference passes to _runningScene without
// another retain.
void Director::setNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    Scene* old = _runningScene;
    _runningScene = nullptr;

    if (auto* incoming = dynamic_cast<TransitionScene*>(next)) {
        Scene* outgoing = old;
        if (auto* previous = dynamic_cast<TransitionScene*>(old)) {
            // A transition replaced during another: the earlier one ends at once and its incoming
            // scene is the one faded out.
            outgoing = previous->finishNow();
            exitAndRelease(previous);
            // Sends the callback that finishTransition() would have sent had the earlier fade run
            // to its end.
            if (outgoing) outgoing->onEnterTransitionDidFinish();
        }
        _runningScene = incoming;
        incoming->onEnter();
        // The old scene is not exited here; it is handed to the transition, still entered.
        incoming->start(outgoing);
        return;
    }
    if (old) exitAndRelease(old);
    _runningScene = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::finishTransition() {
    auto* transition = dynamic_cast<TransitionScene*>(_runningScene);
    if (!transition || !transition->isDone()) return;
    // Taken out before the transition is released, which may destroy it. The reference moves to
    // _runningScene.
    Scene* in = transition->takeInScene();
    _runningScene = in;
    exitAndRelease(transition);
    if (in) in->onEnterTransitionDidFinish();
}

void Director::pause() {
    _paused = true;
}

void Director::resume() {
    // A resume without a pause must not cost a frame its time.
    if (!_paused) return;
    _paused = false;
    // The time spent paused is not game time.
    _skipNextDelta = true;
}

// mainLoop() then returns before anything else, so queued functions, scene switches and a
// requested purge wait for startAnimation().
void Director::stopAnimation() { _animating = false; }

void Director::startAnimation() {
    if (_animating) return;
    _animating = true;
    _skipNextDelta = true;
}

// Empties the director but keeps it and its services alive, unlike destroyInstance(). Scenes leave
// first, while their timers, actions and listeners can still be reached.
void Director::purge() {
    _purgeRequested = false;
    if (Scene* next = _nextScene) {
        _nextScene = nullptr;
        next->release();
    }
    if (Scene* running = _runningScene) {
        _runningScene = nullptr;
        exitAndRelease(running);
    }
    _scheduler->unscheduleAll();
    _actionManager->removeAllActions();
    _eventDispatcher->removeAllEventListeners();
    if (_view) _view->end();
    _animating = false;
    AutoreleasePool::getInstance().clear();
}

// Order within a frame: main-thread queue, scene switch, actions, per-frame updates and timers
// (actions first, so that an update sees the positions of this frame), the transition's own
// clock, draw order, autorelease drain. Actions are stepped here rather than from a scheduler
// entry so that unscheduleAll() can never stop them.
void Director::mainLoop(float dt) {
    if (!_animating) return;
    if (_inMainLoop) {
        log("Director: mainLoop called from inside a frame (ignored)");
        return;
    }
    // Resets the flag on every way out, including the early return after a purge.
    struct Reentry {
        bool& flag;
        explicit Reentry(bool& f) : flag(f) { flag = true; }
        ~Reentry() { flag = false; }
    } reentry(_inMainLoop);
    if (_purgeRequested) {
        purge();
        return;
    }
    // A single NaN added to _totalTime would stay there for good.
    if (!std::isfinite(dt) || dt < 0.f) {
        log("Director: frame time %f ignored (counted as 0)", static_cast<double>(dt));
        dt = 0.f;
    }
    if (_skipNextDelta) {
        dt = 0.f;
        _skipNextDelta = false;
    }
    _deltaTime = dt;

    const auto updateStart = std::chrono::steady_clock::now();
    // Runs before the scene check, so a replaceScene() made by a queued function takes effect in
    // this same frame.
    _scheduler->runQueuedFunctions();
    if (_nextScene) setNextScene();
    if (!_paused) {
        // Scaled here, as for the transition below: 0.02 s at scale 0.5 advances actions by 0.01.
        // tick() receives the unscaled dt.
        _actionManager->update(dt * _scheduler->getTimeScale());
        _scheduler->tick(dt);
        if (auto* transition = dynamic_cast<TransitionScene*>(_runningScene)) {
            transition->advance(dt * _scheduler->getTimeScale());
            if (transition->isDone()) finishTransition();
        }
    }
    const double updateSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - updateStart).count();
    // Stored in both places because getFrameStats() chooses between them by whether the renderer
    // is ready.
    _headlessStats.updateSeconds = updateSeconds;
    _renderer->setFrameUpdateSeconds(updateSeconds);
    // Also done while paused or without a surface, since touches are still dispatched by this
    // order.
    updateDrawOrder();
    drawScene();
    AutoreleasePool::getInstance().clear();
    ++_totalFrames;
    // Paused frames count too, and the time scale does not apply.
    _totalTime += dt;
}

void Director::end() {
    _ended = true;
    _purgeRequested = true;
}

}  // namespace eng
