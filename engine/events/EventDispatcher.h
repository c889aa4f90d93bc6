#pragma once
// Delivers touches, key events and custom events to listeners. Scene-graph listeners are ordered by their
// node's draw order (the node drawn on top first); fixed-priority listeners with a negative
// priority come before them, the others after. Adding or removing listeners during a dispatch is
// safe: a listener added during a dispatch is not called by it, a removed one is not called again,
// and a listener and its node stay alive until their callback returns.
//
// A scene-graph listener hears anything only while its node is running and not paused. A touch
// begins only at listeners whose node is in the running scene's tree and visible (with all its
// ancestors); a listener that claimed the touch hears its moves and end while it stays enabled and
// on stage, even if its node is hidden meanwhile. One-by-one listeners come first, touch by touch:
// a swallowing claimer stops the touch, a non-swallowing one lets it go on; all-at-once listeners
// then get the touches nobody swallowed. No touch begins while a transition runs (a touch claimed
// before it may finish; custom events flow as usual). Before each touch the running scene is
// re-numbered, so nodes added this frame are ranked too.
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

    // Touch, key and custom events; key events go to keyboard listeners as touches do to touch
    // listeners: scene-graph ones only while their node is on stage, the node drawn on top first.
    void dispatchEvent(Event* event);
    // Synchronous: every listener registered under the name is called before this returns.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    // Called by the view for touches in design points.
    void dispatchTouchEvent(int code, const std::vector<Touch*>& touches);

    [[nodiscard]] std::size_t listenerCount() const;

private:
    void setPausedForTarget(Node* target, bool paused, bool recursive);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _enabled = true;
};

}  // namespace eng
