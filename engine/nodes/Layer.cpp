/*
 * Gives a node a window-sized box and, when asked, a touch listener that forwards touches to the
 * layer's own handlers; the colour variant also fills its box with one quad. The layer holds at
 * most one listener, made to match the current touch mode and ranked by the layer's place in the
 * scene graph. Enabling touches, entering the stage and switching mode all go through
 * registerTouchListener() and unregisterTouchListener().
 */
#include "engine/nodes/Layer.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/render/Renderer.h"

namespace eng {

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

// The listener's callbacks hold a plain this, so it must leave the dispatcher before the layer
// goes.
Layer::~Layer() { unregisterTouchListener(); }

Layer* Layer::create() {
    auto* layer = new (std::nothrow) Layer();
    return finishCreate(layer, layer && layer->init());
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// The flag is kept even when no dispatcher is found, so onEnter() can try again. Enabling twice
// keeps the listener already registered.
void Layer::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    if (enabled)
        registerTouchListener();
    else
        unregisterTouchListener();
}

EventListener* Layer::getTouchListener() const {
    return _touchListener && _touchListener->isRegistered() ? _touchListener.get() : nullptr;
}

void Layer::onEnter() {
    // Registered before the base entry, which resumes the node's listeners.
    if (_touchEnabled) registerTouchListener();
    Node::onEnter();
}

// The two modes use different listener types, so a live listener has to be replaced. With touches
// disabled the mode is just stored for the next registration.
void Layer::setTouchMode(TouchMode mode) {
    if (mode == _touchMode) return;
    _touchMode = mode;
    if (_touchEnabled) {
        unregisterTouchListener();
        registerTouchListener();
    }
}

// The value is stored for later listeners and passed on to a current one-by-one listener. The type
// test is what makes the cast valid.
void Layer::setSwallowsTouches(bool swallows) {
    _swallowsTouches = swallows;
    if (_touchListener && _touchListener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(_touchListener.get())->setSwallowTouches(swallows);
}

void Layer::registerTouchListener() {
    // Without this check, enabling touches and then entering the stage would replace a working
    // listener.
    if (_touchListener && _touchListener->isRegistered()) return;
    unregisterTouchListener();  // a listener that clean-up removed
    EventDispatcher* dispatcher = getEventDispatcher();
    if (!dispatcher) {
        log("Layer: no event dispatcher; touches stay disabled");
        return;
    }
    if (_touchMode == TouchMode::ONE_BY_ONE) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        _touchListener = listener;
    }
    dispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
}

void Layer::unregisterTouchListener() {
    if (!_touchListener) return;
    // The local reference keeps the listener alive until the dispatcher has removed it. One that
    // is no longer registered is just let go.
    const RefPtr<EventListener> listener = std::move(_touchListener);
    if (listener->isRegistered())
        if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->removeEventListener(listener.get());
}

// Claims every touch offered without testing the layer's bounds, so with swallowing on it stops
// the touch for the listeners after it.
bool Layer::onTouchBegan(Touch*, Event*) { return true; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

// --- LayerColor ------------------------------------------------------------------------------

LayerColor* LayerColor::create() {
    auto* layer = new (std::nothrow) LayerColor();
    return finishCreate(layer, layer && layer->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new (std::nothrow) LayerColor();
    return finishCreate(layer, layer && layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    return finishCreate(layer, layer && layer->initWithColor(color, width, height));
}

// Fully transparent black, so nothing is drawn until the opacity is raised.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Names the base explicitly: a plain init() here would come back to this method through
    // LayerColor::init(). The base also sets the window size, so the requested size must be set
    // after it.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }

void LayerColor::changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }

void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) {
    // Written as !(x > 0) so that a NaN side is turned away along with zero and negative ones.
    if (_displayedOpacity == 0 || !(_contentSize.width > 0.f) || !(_contentSize.height > 0.f)) return;
    render::Vertex quad[4];
    render::setQuad(quad, nodeToWorld, {0.f, 0.f, _contentSize.width, _contentSize.height}, _displayedColor,
                    _displayedOpacity);
    renderer.addQuad(render::DrawState{nullptr, _glProgram.get(), {}}, quad);
}

}  // namespace eng
