#include "engine/director/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scheduler/Scheduler.h"

namespace eng {
namespace {
Director* g_director = nullptr;
}

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

void Director::destroyInstance() {
    delete g_director;
    g_director = nullptr;
}

Director::Director()
    : _scheduler(new Scheduler()), _actionManager(new ActionManager()), _eventDispatcher(new EventDispatcher()) {}

Director::~Director() {
    if (_view) _view->release();
    _eventDispatcher->release();
    _actionManager->release();
    _scheduler->release();
}

void Director::setOpenGLView(GLView* view) {
    if (view == _view) return;
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
}
void Director::setContentScaleFactor(float scale) { _contentScaleFactor = scale; }
Size Director::getWinSize() const { return _view ? _view->getDesignResolutionSize() : Size::ZERO; }
Size Director::getWinSizeInPixels() const { return getWinSize() * _contentScaleFactor; }
Size Director::getVisibleSize() const { return _view ? _view->getVisibleSize() : Size::ZERO; }
Vec2 Director::getVisibleOrigin() const { return _view ? _view->getVisibleOrigin() : Vec2::ZERO; }
void Director::runWithScene(Scene*) {}
void Director::replaceScene(Scene*) {}
void Director::pause() { _paused = true; }
void Director::resume() { _paused = false; }
void Director::stopAnimation() { _animating = false; }
void Director::startAnimation() { _animating = true; }
void Director::mainLoop(float) { AutoreleasePool::getInstance().clear(); }
void Director::end() { _ended = true; }
void Director::setNextScene() {}

}  // namespace eng
