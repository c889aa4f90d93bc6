#pragma once
// One finger on the screen: its id and its locations in design points (origin bottom-left).
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Touch : public Ref {
public:
    Touch() = default;
    void setTouchInfo(int id, const Vec2& location);
    [[nodiscard]] int getID() const { return _id; }
    [[nodiscard]] const Vec2& getLocation() const { return _location; }
    [[nodiscard]] const Vec2& getPreviousLocation() const { return _previousLocation; }
    [[nodiscard]] const Vec2& getStartLocation() const { return _startLocation; }
    [[nodiscard]] Vec2 getDelta() const { return _location - _previousLocation; }

private:
    int _id = 0;
    bool _started = false;
    Vec2 _location, _previousLocation, _startLocation;
};

}  // namespace eng
