#include "Sprites/OpponentFrames.h"

#include <cstdio>
#include <string>

#include "Utils/AnimateCreator.h"

eng::Animate* opponentAnimate(int type, int level, const char* kind, int last, float delay) {
    // Only the two ints are formatted here, so the pattern keeps exactly one field: the frame number.
    char base[64];
    std::snprintf(base, sizeof base, "main_enemy_%d_%d_%s", type, level, kind);
    const std::string pattern = std::string(base) + "_%d.png";
    return AnimateCreator::createAnimate(pattern.c_str(), 1, last, delay);
}
