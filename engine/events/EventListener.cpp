/*
 * Builds and duplicates the concrete kinds of listener. Each create() hands back an autoreleased
 * object, so the caller owns no reference unless it retains one. Each clone() goes through
 * create() and copies the callbacks and settings of its own kind, while the node, priority and the
 * enabled, paused and registered flags start at their defaults.
 */
#include "engine/events/EventListener.h"

namespace eng {

namespace {

template <class T>
T* autoreleased() {
    auto* l = new T();
    l->autorelease();
    return l;
}

}  // namespace

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() { return autoreleased<EventListenerTouchOneByOne>(); }

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    // claimedTouches is deliberately left out of the copy, so a clone starts with no touch
    // claimed, even if the original is in the middle of one.
    l->setSwallowTouches(_swallow);
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() { return autoreleased<EventListenerTouchAllAtOnce>(); }

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() const {
    auto* l = create();
    l->onTouchesBegan = onTouchesBegan;
    l->onTouchesMoved = onTouchesMoved;
    l->onTouchesEnded = onTouchesEnded;
    l->onTouchesCancelled = onTouchesCancelled;
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() { return autoreleased<EventListenerKeyboard>(); }

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    auto* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* l = autoreleased<EventListenerCustom>();
    l->_eventName = eventName;
    l->onEvent = callback;
    return l;
}

EventListenerCustom* EventListenerCustom::clone() const { return create(_eventName, onEvent); }

}  // namespace eng
