/*
 * Records the newest position of a touch while keeping the previous and the first.
 */
#include "engine/events/Touch.h"

namespace eng {

void Touch::setTouchInfo(int id, const Vec2& location) {
    _id = id;
    // On the first call all three locations coincide, so getDelta() is zero.
    if (!_started) {
        _started = true;
        _startLocation = location;
        _previousLocation = location;
    } else {
        _previousLocation = _location;
    }
    _location = location;
}

}  // namespace eng
