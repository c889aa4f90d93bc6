/*
 * Ties a touch listener to the layer's time on stage: entering registers it, leaving removes it,
 * so re-entering does not pile up listeners.
 */
#include "Widgets/ModalLayer.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"

bool ModalLayer::init() { return eng::Layer::init(); }

void ModalLayer::onEnter() {
    eng::Layer::onEnter();
    eng::EventDispatcher* dispatcher = getEventDispatcher();
    if (!dispatcher) {
        eng::log("ModalLayer: no event dispatcher, touches beneath are not blocked");
        return;
    }
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Swallowing applies only to touches that are claimed here, so returning false would let them
    // through to the layers beneath.
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void ModalLayer::onExit() {
    if (eng::EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->removeEventListenersForTarget(this, false);
    eng::Layer::onExit();
}

void ModalLayer::menuCloseCallBack(eng::Ref* /*sender*/) { removeFromParentAndCleanup(true); }
