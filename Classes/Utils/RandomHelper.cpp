/*
 * Turns raw draws from the platform generators into bounded integers and floats, weighted picks,
 * shuffles and coin tosses. No method keeps state here, so calls are independent and may come in
 * any order.
 */
#include "Utils/RandomHelper.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/System.h"

int RandomHelper::getRandInt(int min, int max) {
    if (max == min) return min;
    if (max < min) {
        eng::log("RandomHelper::getRandInt: max > min expected (min %d, max %d), giving min", min, max);
        return min;
    }
    // 64-bit span, so (INT_MIN, INT_MAX) neither overflows nor divides by zero.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1u;
    const std::uint64_t offset = eng::sys::arc4random() % span;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
}

float RandomHelper::getRandomFloat(float min, float max) {
    // Written as a negation so that a NaN bound also ends here, is logged and gives min.
    if (!(max > min)) {
        if (max != min) eng::log("RandomHelper::getRandomFloat: max > min expected (min %f, max %f), giving min",
                                 static_cast<double>(min), static_cast<double>(max));
        return min;
    }
    // lrand48 yields 0 to 2^31 - 1. For 2..4 the divisor is 2^30, so a draw of 2^30 gives 1 + 2 =
    // 3.
    const float divisor = 2147483648.f / (max - min);
    const float value = static_cast<float>(eng::sys::lrand48()) / divisor + min;
    // Rounding to single precision can land on max itself; the range is half-open.
    return value < max ? value : std::nextafter(max, min);
}

int RandomHelper::getRandomByWeight(const int* weights, int n) {
    if (!weights || n <= 0) {
        eng::log("RandomHelper::getRandomByWeight: no weights (n %d), giving 0", n);
        return 0;
    }
    std::uint64_t sum = 0;
    for (int i = 0; i < n; ++i)
        if (weights[i] > 0) sum += static_cast<std::uint64_t>(weights[i]);
    if (sum == 0) {
        eng::log("RandomHelper::getRandomByWeight: weights sum to 0, giving 0");
        return 0;
    }
    // Walks the weights, taking each off r until one exceeds what is left. With {2, -1, 3} the sum
    // is 5; r = 3 passes index 0, leaving 1, and picks index 2.
    std::uint64_t r = eng::sys::arc4random() % sum;
    for (int i = 0; i < n; ++i) {
        if (weights[i] <= 0) continue;
        const auto w = static_cast<std::uint64_t>(weights[i]);
        if (w > r) return i;
        r -= w;
    }
    return 0;
}

void RandomHelper::randomizedArray(eng::ValueVector& values) {
    // Four elements give i = 3, 2, 1.
    for (std::size_t i = values.size(); i-- > 1;) {
        const std::size_t j = eng::sys::arc4random() % (i + 1);
        std::swap(values[i], values[j]);
    }
}

bool RandomHelper::coinToss() { return (eng::sys::arc4random() & 1u) == 0u; }
