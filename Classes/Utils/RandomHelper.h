#pragma once
// Random draws for the game, all from the platform's arc4random and lrand48 (which tests can
// seed or script). Empty or inverted ranges log once per call and give the range's low end.
#include "engine/base/Value.h"

class RandomHelper {
public:
    // Uniform in min..max, both included; min when max <= min.
    [[nodiscard]] static int getRandInt(int min, int max);
    // In [min, max), single precision; min when max <= min.
    [[nodiscard]] static float getRandomFloat(float min, float max);
    // Index i with probability weights[i] / sum; negative weights count as 0; 0 when nothing can
    // be picked (no weights, or a sum of 0).
    [[nodiscard]] static int getRandomByWeight(const int* weights, int n);
    // In-place Fisher-Yates shuffle; an empty or one-element array stays as it is.
    static void randomizedArray(eng::ValueVector& values);
    [[nodiscard]] static bool coinToss();
};
