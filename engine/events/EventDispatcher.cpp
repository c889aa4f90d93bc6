#include "engine/events/EventDispatcher.h"

#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

namespace eng {

struct EventDispatcher::Impl {};

EventDispatcher::EventDispatcher() : _impl(std::make_unique<Impl>()) {}
EventDispatcher::~EventDispatcher() = default;
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener*, Node*) {}
void EventDispatcher::addEventListenerWithFixedPriority(EventListener*, int) {}
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    return EventListenerCustom::create(eventName, callback);
}
void EventDispatcher::removeEventListener(EventListener*) {}
void EventDispatcher::removeCustomEventListeners(const std::string&) {}
void EventDispatcher::removeEventListenersForTarget(Node*, bool) {}
void EventDispatcher::pauseEventListenersForTarget(Node*, bool) {}
void EventDispatcher::resumeEventListenersForTarget(Node*, bool) {}
void EventDispatcher::removeAllEventListeners() {}
void EventDispatcher::dispatchEvent(Event*) {}
void EventDispatcher::dispatchCustomEvent(const std::string&, void*) {}
void EventDispatcher::dispatchTouchEvent(int, const std::vector<Touch*>&) {}
std::size_t EventDispatcher::listenerCount() const { return 0; }

}  // namespace eng
