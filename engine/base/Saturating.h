#pragma once
// Arithmetic on numbers that came from outside (files, the settings store, the host): results stop
// at the type's limits instead of wrapping, and floating-point values become integers only through
// a checked conversion (a plain cast of NaN or an out-of-range value is undefined).
#include <cmath>
#include <limits>
#include <type_traits>

namespace eng {

template <class T>
[[nodiscard]] constexpr T saturatingAdd(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T out{};
    if (!__builtin_add_overflow(a, b, &out)) return out;
    if constexpr (std::is_signed_v<T>) return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    else return std::numeric_limits<T>::max();
}

template <class T>
[[nodiscard]] constexpr T saturatingSub(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T out{};
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    if constexpr (std::is_signed_v<T>) return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    else return std::numeric_limits<T>::min();
}

// `v` rounded toward zero into I, saturating at I's limits; NaN gives `nanValue`.
template <class I, class F>
[[nodiscard]] I saturatingCast(F v, I nanValue = I{}) {
    static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>);
    if (std::isnan(v)) return nanValue;
    // The limits as F may round up (INT_MAX as a float is 2^31): compare against the exact powers of two.
    constexpr long double hi = static_cast<long double>(std::numeric_limits<I>::max()) + 1.0L;
    constexpr long double lo = static_cast<long double>(std::numeric_limits<I>::min());
    const auto w = static_cast<long double>(v);
    if (w >= hi) return std::numeric_limits<I>::max();
    if (w <= lo - 1.0L) return std::numeric_limits<I>::min();
    return static_cast<I>(v);
}

}  // namespace eng
