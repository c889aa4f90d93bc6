/*
 * Holds what a dispatcher needs to know about a listener, together with the callbacks to run. The
 * base class carries the type tag, the state flags and the listener's place in the order, given by
 * a node or by a fixed number. Each subclass passes its own tag to the base constructor and adds
 * std::function members that user code assigns directly. The setters only store values; nothing
 * here sorts, registers or calls a listener.
 */
#pragma once
// Listeners: one-by-one touch (with swallowing), all-at-once touch, keys, and custom events by name.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/Event.h"

namespace eng {

class Node;
class Touch;

class EventListener : public Ref {
public:
    // The tag is set at construction and has no setter, so code can switch on it and downcast to
    // the matching subclass.
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };
    [[nodiscard]] Type getType() const { return _type; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return _enabled; }
    // Scene-graph listeners are paused while their node is off stage or paused.
    void setPaused(bool paused) { _paused = paused; }
    [[nodiscard]] bool isPaused() const { return _paused; }
    [[nodiscard]] bool isRegistered() const { return _registered; }
    void setRegistered(bool registered) { _registered = registered; }
    [[nodiscard]] Node* getSceneGraphNode() const { return _node; }
    void setSceneGraphNode(Node* node) { _node = node; }
    [[nodiscard]] int getFixedPriority() const { return _fixedPriority; }
    void setFixedPriority(int priority) { _fixedPriority = priority; }
    // Overrides narrow the return type to their own class, so cloning through a concrete pointer
    // needs no cast.
    [[nodiscard]] virtual EventListener* clone() const = 0;

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    Type _type;
    bool _enabled = true;
    // A new listener counts as paused until setPaused(false) is called.
    bool _paused = true;
    bool _registered = false;
    // A plain pointer on which this class takes no reference; null while no node is set.
    Node* _node = nullptr;
    // Zero, the value the dispatcher reserves, stands for a listener without a fixed priority.
    int _fixedPriority = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    [[nodiscard]] EventListenerTouchOneByOne* clone() const override;
    // Claimed touches go to no listener below a swallowing claimer.
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    [[nodiscard]] bool isSwallowTouches() const { return _swallow; }

    // A listener gets the move, end and cancel of a touch only if onTouchBegan returned true.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    // Callbacks may be left unassigned. Calling an empty std::function throws
    // std::bad_function_call, so test one before calling it.
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Touch ids this listener has claimed and not yet seen end.
    std::vector<int> claimedTouches;

    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

private:
    // Off by default, so a claimed touch still goes on to the listeners below unless swallowing is
    // asked for.
    bool _swallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    [[nodiscard]] EventListenerTouchAllAtOnce* clone() const override;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    [[nodiscard]] EventListenerKeyboard* clone() const override;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);
    [[nodiscard]] EventListenerCustom* clone() const override;
    [[nodiscard]] const std::string& getEventName() const { return _eventName; }
    std::function<void(EventCustom*)> onEvent;

    // A listener built here directly has an empty event name and no setter to change it; create()
    // is the way to give it one.
    EventListenerCustom() : EventListener(Type::CUSTOM) {}

private:
    std::string _eventName;
};

}  // namespace eng
