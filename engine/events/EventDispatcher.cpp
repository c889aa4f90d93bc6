#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <tuple>

#include "engine/base/Log.h"
#include "engine/base/ScratchVector.h"
#include "engine/director/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace eng {

namespace {

// Listeners are called in three bands: negative fixed priorities (lowest first), scene-graph
// listeners (the node drawn last first), then positive fixed priorities (lowest first).
struct OrderKey {
    int band;
    std::int64_t rank;
    std::uint64_t arrival;
    bool operator<(const OrderKey& o) const {
        return std::tie(band, rank, arrival) < std::tie(o.band, o.rank, o.arrival);
    }
};

bool isDescendantOf(const Node* node, const Node* root) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == root) return true;
    return false;
}

}  // namespace

struct EventDispatcher::Impl {
    struct Entry {
        RefPtr<EventListener> listener;
        std::uint64_t arrival = 0;
    };
    std::vector<Entry> entries;
    std::uint64_t nextArrival = 1;

    void add(EventListener* listener) {
        listener->setRegistered(true);
        entries.push_back({RefPtr<EventListener>(listener), nextArrival++});
    }

    // Unregistering is what a dispatch in progress checks, so a removed listener is never called
    // again; the dispatch's own snapshot keeps it alive until the dispatch ends.
    template <class Pred>
    void removeIf(Pred pred) {
        ScratchVector<Entry> removed;
        for (auto it = entries.begin(); it != entries.end();) {
            if (pred(it->listener.get())) {
                it->listener->setRegistered(false);
                removed->push_back(std::move(*it));
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        // `removed` releases here, after the list is consistent again.
    }

    // The listeners of one kind in calling order. Arrival numbers are unique, so the order is
    // total and an unstable sort gives the stable result without a temporary buffer.
    void ordered(EventListener::Type type, const std::string* customName,
                 ScratchVector<RefPtr<EventListener>>& out) const {
        ScratchVector<std::pair<OrderKey, EventListener*>> keyed;
        for (const auto& e : entries) {
            EventListener* l = e.listener.get();
            if (l->getType() != type) continue;
            if (customName && static_cast<EventListenerCustom*>(l)->getEventName() != *customName) continue;
            OrderKey key{0, 0, e.arrival};
            if (Node* node = l->getSceneGraphNode()) {
                key.band = 1;
                key.rank = -static_cast<std::int64_t>(node->getDrawOrder());
            } else {
                key.band = l->getFixedPriority() < 0 ? 0 : 2;
                key.rank = l->getFixedPriority();
            }
            keyed->emplace_back(key, l);
        }
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out->clear();
        for (const auto& k : keyed) out->emplace_back(k.second);
    }
};

EventDispatcher::EventDispatcher() : _impl(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: scene-graph listener added without a %s (ignored)", listener ? "node" : "listener");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: listener added twice (ignored)");
        return;
    }
    listener->setSceneGraphNode(node);
    listener->setFixedPriority(0);
    // The node's running state is checked at dispatch; the pause flag follows Node::pause/resume.
    listener->setPaused(!node->isRunning());
    _impl->add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) {
        log("EventDispatcher: fixed-priority listener is null (ignored)");
        return;
    }
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners (ignored)");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: listener added twice (ignored)");
        return;
    }
    listener->setSceneGraphNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setPaused(false);
    _impl->add(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    _impl->removeIf([listener](EventListener* l) { return l == listener; });
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    _impl->removeIf([&](EventListener* l) {
        return l->getType() == EventListener::Type::CUSTOM &&
               static_cast<EventListenerCustom*>(l)->getEventName() == eventName;
    });
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    _impl->removeIf([target](EventListener* l) { return l->getSceneGraphNode() == target; });
    if (recursive) {
        const ScratchVector<Node*> children(target->getChildren().begin(), target->getChildren().end());
        for (Node* child : children) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::setPausedForTarget(Node* target, bool paused, bool recursive) {
    if (!target) return;
    for (auto& e : _impl->entries)
        if (e.listener->getSceneGraphNode() == target) e.listener->setPaused(paused);
    if (recursive)
        for (Node* child : target->getChildren()) setPausedForTarget(child, paused, true);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, false, recursive);
}

void EventDispatcher::removeAllEventListeners() {
    _impl->removeIf([](EventListener*) { return true; });
}

namespace {

// A scene-graph listener hears events only while its node is on stage and not paused; touches
// additionally need the node in the running scene's tree and visible.
bool isActive(const EventListener* l) {
    if (!l->isRegistered() || !l->isEnabled() || l->isPaused()) return false;
    Node* node = l->getSceneGraphNode();
    return !node || node->isRunning();
}

bool isTouchable(const EventListener* l) {
    if (!isActive(l)) return false;
    Node* node = l->getSceneGraphNode();
    if (!node) return true;
    Director* director = Director::getInstanceIfExists();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    return scene && isDescendantOf(node, scene) && node->isVisibleInTree();
}

// Keeps the listener and its node alive while a callback runs; the callback may remove either.
struct CallGuard {
    RefPtr<EventListener> listener;
    RefPtr<Node> node;
    explicit CallGuard(EventListener* l) : listener(l), node(l->getSceneGraphNode()) {}
};

// Custom and key events: every active listener in order, until one stops the event. The
// callback is copied before the call, since it may reassign or remove its own listener.
template <class Call>
void deliver(const ScratchVector<RefPtr<EventListener>>& listeners, Event* event, const Call& call) {
    for (const auto& l : listeners) {
        if (event->isStopped()) break;
        if (!isActive(l.get())) continue;
        CallGuard guard(l.get());
        event->setCurrentTarget(l->getSceneGraphNode());
        call(l.get());
    }
    event->setCurrentTarget(nullptr);
}

}  // namespace

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !_enabled) return;
    if (event->getType() == Event::Type::TOUCH) {
        auto* touchEvent = static_cast<EventTouch*>(event);
        dispatchTouchEvent(static_cast<int>(touchEvent->getEventCode()), touchEvent->getTouches());
        return;
    }
    // Scene-graph listeners are ranked by draw order; nodes added since the last frame need one.
    if (Director* director = Director::getInstanceIfExists()) director->updateDrawOrder();
    if (event->getType() == Event::Type::KEYBOARD) {
        auto* key = static_cast<EventKeyboard*>(event);
        ScratchVector<RefPtr<EventListener>> listeners;
        _impl->ordered(EventListener::Type::KEYBOARD, nullptr, listeners);
        deliver(listeners, event, [key](EventListener* l) {
            auto* listener = static_cast<EventListenerKeyboard*>(l);
            auto call = key->isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
            if (call) call(key->getKeyCode(), key);
        });
        return;
    }
    auto* custom = static_cast<EventCustom*>(event);
    ScratchVector<RefPtr<EventListener>> listeners;
    _impl->ordered(EventListener::Type::CUSTOM, &custom->getEventName(), listeners);
    deliver(listeners, event, [custom](EventListener* l) {
        auto call = static_cast<EventListenerCustom*>(l)->onEvent;
        if (call) call(custom);
    });
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(int code, const std::vector<Touch*>& touches) {
    if (!_enabled || touches.empty()) return;
    if (code < 0 || code > static_cast<int>(EventTouch::EventCode::CANCELLED)) {
        log("EventDispatcher: unknown touch event code %d (ignored)", code);
        return;
    }
    const auto eventCode = static_cast<EventTouch::EventCode>(code);
    Director* director = Director::getInstanceIfExists();
    // No touch starts while a transition runs; one claimed before it may still finish, for as
    // long as its claimer stays on stage.
    const bool inTransition = director && director->isTransitionRunning();
    if (inTransition && eventCode == EventTouch::EventCode::BEGAN) return;
    // Nodes added since the last frame need a draw order before they can be ranked.
    if (director) director->updateDrawOrder();

    const ScratchVector<RefPtr<Touch>> keepAlive(touches.begin(), touches.end());
    ScratchVector<Touch*> unswallowed;
    ScratchVector<RefPtr<EventListener>> oneByOne;
    _impl->ordered(EventListener::Type::TOUCH_ONE_BY_ONE, nullptr, oneByOne);
    for (Touch* touch : touches) {
        if (!touch) continue;
        const int id = touch->getID();
        bool swallowed = false;
        // One event per finger, so that stopping one finger's delivery leaves the others alone.
        EventTouch event;
        event.setEventCode(eventCode);
        event.setTouch(touch);
        for (const auto& l : oneByOne) {
            if (event.isStopped()) break;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
            auto& claimed = listener->claimedTouches;
            auto claim = std::find(claimed.begin(), claimed.end(), id);
            if (eventCode == EventTouch::EventCode::BEGAN) {
                if (claim != claimed.end()) claimed.erase(claim);  // a stale claim of a reused id
                if (!isTouchable(listener) || !listener->onTouchBegan) continue;
                CallGuard guard(listener);
                auto began = listener->onTouchBegan;  // the callback may reassign itself
                event.setCurrentTarget(listener->getSceneGraphNode());
                if (!began(touch, &event)) continue;
                if (!listener->isRegistered()) continue;
                listener->claimedTouches.push_back(id);
                if (listener->isSwallowTouches()) {
                    swallowed = true;
                    break;
                }
                continue;
            }
            if (claim == claimed.end()) continue;
            const bool finishing = eventCode != EventTouch::EventCode::MOVED;
            if (finishing) claimed.erase(claim);
            // A listener disabled or removed while holding the touch hears nothing more of it.
            if (!isActive(listener)) continue;
            const auto& callback = eventCode == EventTouch::EventCode::MOVED   ? listener->onTouchMoved
                                   : eventCode == EventTouch::EventCode::ENDED ? listener->onTouchEnded
                                                                               : listener->onTouchCancelled;
            if (callback) {
                CallGuard guard(listener);
                auto call = callback;  // the callback may reassign itself
                event.setCurrentTarget(listener->getSceneGraphNode());
                call(touch, &event);
            }
            if (listener->isSwallowTouches()) {
                swallowed = true;
                break;
            }
        }
        if (!swallowed && !event.isStopped()) unswallowed->push_back(touch);
    }
    if (unswallowed->empty() || inTransition) return;

    ScratchVector<RefPtr<EventListener>> allAtOnce;
    _impl->ordered(EventListener::Type::TOUCH_ALL_AT_ONCE, nullptr, allAtOnce);
    EventTouch event;
    event.setEventCode(eventCode);
    event.setTouches(*unswallowed);
    for (const auto& l : allAtOnce) {
        if (event.isStopped()) break;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l.get());
        if (!isTouchable(listener)) continue;
        const auto& callback = eventCode == EventTouch::EventCode::BEGAN   ? listener->onTouchesBegan
                               : eventCode == EventTouch::EventCode::MOVED ? listener->onTouchesMoved
                               : eventCode == EventTouch::EventCode::ENDED ? listener->onTouchesEnded
                                                                           : listener->onTouchesCancelled;
        if (!callback) continue;
        CallGuard guard(listener);
        auto call = callback;
        event.setCurrentTarget(listener->getSceneGraphNode());
        call(*unswallowed, &event);
    }
}

std::size_t EventDispatcher::listenerCount() const { return _impl->entries.size(); }

}  // namespace eng
