#pragma once
// Events the dispatcher delivers: touches, keys, and custom events by name with user data.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/ScratchVector.h"

namespace eng {

class Node;
class Touch;

class Event : public Ref {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type type) : _type(type) {}
    [[nodiscard]] Type getType() const { return _type; }
    // Stops delivery to any further listener.
    void stopPropagation() { _stopped = true; }
    [[nodiscard]] bool isStopped() const { return _stopped; }
    // The node of the listener being called (scene-graph listeners), or nullptr.
    [[nodiscard]] Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch() : Event(Type::TOUCH) {}
    [[nodiscard]] EventCode getEventCode() const { return _code; }
    void setEventCode(EventCode code) { _code = code; }
    [[nodiscard]] const std::vector<Touch*>& getTouches() const { return *_touches; }
    void setTouches(const std::vector<Touch*>& touches) { *_touches = touches; }
    void setTouch(Touch* touch) { _touches->assign(1, touch); }

private:
    EventCode _code = EventCode::BEGAN;
    ScratchVector<Touch*> _touches;  // an event lives for one dispatch: its list is borrowed
};

// A key going down or up; on a phone, the back and menu keys.
class EventKeyboard : public Event {
public:
    enum class KeyCode { KEY_NONE, KEY_BACK, KEY_MENU, KEY_ESCAPE, KEY_ENTER, KEY_SPACE };
    EventKeyboard(KeyCode keyCode, bool isPressed) : Event(Type::KEYBOARD), _keyCode(keyCode), _pressed(isPressed) {}
    [[nodiscard]] KeyCode getKeyCode() const { return _keyCode; }
    [[nodiscard]] bool isPressed() const { return _pressed; }

private:
    KeyCode _keyCode;
    bool _pressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name) : Event(Type::CUSTOM), _name(std::move(name)) {}
    [[nodiscard]] const std::string& getEventName() const { return _name; }
    // The sender's data; it lives only for the dispatch.
    void setUserData(void* data) { _userData = data; }
    [[nodiscard]] void* getUserData() const { return _userData; }

private:
    std::string _name;
    void* _userData = nullptr;
};

}  // namespace eng
