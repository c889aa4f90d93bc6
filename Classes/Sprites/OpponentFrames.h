#pragma once
// The frames both opponents animate through: "main_enemy_<type>_<level>_<kind>_<n>.png".
namespace eng {
class Animate;
}

// Frames 1 to `last` of `kind` ("stay", "shot_l", ...) of the opponent of `type` and `level`,
// `delay` seconds apart, as AnimateCreator::createAnimate builds them.
[[nodiscard]] eng::Animate* opponentAnimate(int type, int level, const char* kind, int last, float delay);
