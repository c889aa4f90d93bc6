#include "support/Player.h"

#include <cmath>

#include "support/HeadlessGame.h"

namespace bench {

eng::Vec2 MapDragger::point() const {
    return _centre + eng::Vec2(0.f, _reach * std::sin(_step * static_cast<float>(_moves)));
}

void MapDragger::press(HeadlessGame& game) {
    if (_down) return;
    _down = true;
    game.touchDown(0, point());
}

void MapDragger::beforeFrame(HeadlessGame& game) {
    if (!_down) return;
    ++_moves;
    game.touchMove(0, point());
}

void MapDragger::release(HeadlessGame& game) {
    if (!_down) return;
    _down = false;
    game.touchUp(0, point());
}

}  // namespace bench
