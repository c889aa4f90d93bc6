/*
 * Builds the engine's singletons around a view for one test and takes them down again afterwards.
 * The constructor runs the reset hooks, points the file and settings paths at the resources and
 * the temporary directory, then gives the director its view. Frames go through the director's main
 * loop, and touches through the view's own handlers after conversion from design to screen points.
 * Because the engine state is process-wide, two harnesses must not be alive at once.
 */
#include "harness/EngineHarness.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/storage/UserDefault.h"

namespace eng::test {

namespace {

// A function-local static is built on first use, so hooks can be added from static initialisers in
// other sources whatever their order.
std::vector<void (*)()>& resetHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

}  // namespace

// Hooks stay for the life of the process and run in the order added; adding one twice runs it
// twice.
void EngineHarness::addResetHook(void (*hook)()) {
    if (hook) resetHooks().push_back(hook);
}

void EngineHarness::runResetHooks() {
    for (void (*hook)() : resetHooks()) hook();
}

EngineHarness::EngineHarness(Size frameSize, bool setUpDesign) {
    runResetHooks();
    if (_dir.ok()) _writableDir = _dir.str() + "/";

    FileUtils* files = FileUtils::getInstance();
    files->setResourceRoots({BM_RESOURCES_DIR});
    files->setSearchPaths({"particle", "images", "data", "fonts", "sounds"});
    // Without a temporary directory the path is empty, and both the writable path and the settings
    // store keep their defaults.
    if (!_writableDir.empty()) {
        files->setWritablePath(_writableDir);
        UserDefault::setStorePath(_writableDir + "UserDefault.sqlite");
    }

    Director* d = Director::getInstance();
    GLView* view = GLView::createWithRect("Game", Rect(0.f, 0.f, frameSize.width, frameSize.height));
    d->setOpenGLView(view);
    d->setAnimationInterval(1.f / 60.f);
    if (setUpDesign) {
        // A 640 x 960 frame gets the 320 x 480 design and 960 x 640 gets 480 x 320; a square frame
        // counts as wide.
        const bool portrait = frameSize.width < frameSize.height;
        const Size design = portrait ? Size(320.f, 480.f) : Size(480.f, 320.f);
        view->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::FIXED_WIDTH);
        d->setContentScaleFactor(2.f);
    }
}

// Every engine singleton goes, so that the next harness in the process starts clean. The caches go
// before the director: their pending loads complete through its scheduler.
EngineHarness::~EngineHarness() {
    // Releases pending objects while the caches and director they may refer to still exist; the
    // second clear below takes what the teardown itself left in the pool.
    AutoreleasePool::getInstance().clear();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    Director::destroyInstance();
    SimpleAudioEngine::end();
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    AutoreleasePool::getInstance().clear();
    // The hooks run with the singletons already destroyed, so a hook must not count on a running
    // scene or view.
    runResetHooks();
    sys::resetRandom();
    sys::resetClock();
    sys::clearPlatformLog();
    sys::clearMessageBoxes();
}

Director* EngineHarness::director() const { return Director::getInstance(); }

GLView* EngineHarness::view() const { return Director::getInstance()->getOpenGLView(); }

void EngineHarness::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(dt);
}

// Rounds to the nearest frame: at 1/60, 0.5 s is 30 frames, 0.01 s is 1 and 0.005 s is none. A dt
// of zero or less runs nothing, which also avoids the division.
void EngineHarness::advance(float seconds, float dt) {
    if (dt <= 0.f) return;
    step(static_cast<int>(std::lround(seconds / dt)), dt);
}

// Sends a batch of one touch; without a view the touch is dropped.
void EngineHarness::sendTouch(Phase phase, int id, const Vec2& designPoint) {
    GLView* v = view();
    if (!v) return;
    const Vec2 screen = v->convertDesignToScreen(designPoint);
    const int ids[1] = {id};
    const float xs[1] = {screen.x};
    const float ys[1] = {screen.y};
    switch (phase) {
        case Phase::BEGIN: v->handleTouchesBegin(1, ids, xs, ys); break;
        case Phase::MOVE: v->handleTouchesMove(1, ids, xs, ys); break;
        case Phase::END: v->handleTouchesEnd(1, ids, xs, ys); break;
        case Phase::CANCEL: v->handleTouchesCancel(1, ids, xs, ys); break;
    }
}

void EngineHarness::touchDown(int id, const Vec2& p) { sendTouch(Phase::BEGIN, id, p); }
void EngineHarness::touchMove(int id, const Vec2& p) { sendTouch(Phase::MOVE, id, p); }
void EngineHarness::touchUp(int id, const Vec2& p) { sendTouch(Phase::END, id, p); }
void EngineHarness::touchCancel(int id, const Vec2& p) { sendTouch(Phase::CANCEL, id, p); }

// Both calls carry the same id, so the up ends the touch the down began; while a test holds finger
// 0, it needs another id here.
void EngineHarness::tap(const Vec2& p, int id) {
    touchDown(id, p);
    touchUp(id, p);
}

}  // namespace eng::test
