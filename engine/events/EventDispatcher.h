#pragma once
// Delivers touches and custom events to listeners. Scene-graph listeners are ordered by their
// node's draw order (the node drawn on top first); fixed-priority listeners with a negative
// priority come before them, the others after. Adding or removing listeners during a dispatch is
// safe: a listener added during a dispatch is not called by it, a removed one is not called again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class Node;
class Touch;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is retained; it is active while its node is on stage and not paused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved; lower numbers are called first.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);
    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void removeAllEventListeners();
    void setEnabled(bool enabled) { _enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return _enabled; }

    void dispatchEvent(Event* event);
    // Synchronous: every listener registered under the name is called before this returns.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    // Called by the view for touches in design points.
    void dispatchTouchEvent(int code, const std::vector<Touch*>& touches);

    [[nodiscard]] std::size_t listenerCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _enabled = true;
};

}  // namespace eng
