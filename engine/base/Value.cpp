/*
 * Implements the lenient reads of Value: each accessor looks at the stored type and converts,
 * falling back to false, zero, an empty string or an empty container. Other numeric types reach
 * asFloat and asInt through asDouble, while asInt parses strings itself.
 */
#include "engine/base/Value.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace eng {

const Value Value::Null;

namespace {
// Shared objects that live as long as the program, so the const accessors can return a reference
// even when there is no container.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

// Reads the leading number and ignores the rest: "12.9px" gives 12.9, and text without a number
// gives 0.
double parseNumber(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
}  // namespace

bool Value::asBool() const {
    switch (getType()) {
        case Type::BOOLEAN: return std::get<bool>(_v);
        case Type::INTEGER: return std::get<int>(_v) != 0;
        case Type::FLOAT: return std::get<float>(_v) != 0.f;
        case Type::DOUBLE: return std::get<double>(_v) != 0.0;
        case Type::STRING: {
            const auto& s = std::get<std::string>(_v);
            // Only these exact spellings are false; "0.0" and "False" read as true.
            return !(s.empty() || s == "0" || s == "false");
        }
        default: return false;
    }
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::BOOLEAN: return std::get<bool>(_v) ? 1.0 : 0.0;
        case Type::INTEGER: return std::get<int>(_v);
        case Type::FLOAT: return std::get<float>(_v);
        case Type::DOUBLE: return std::get<double>(_v);
        case Type::STRING: return parseNumber(std::get<std::string>(_v));
        default: return 0.0;
    }
}

float Value::asFloat() const {
    if (getType() == Type::FLOAT) return std::get<float>(_v);
    return static_cast<float>(asDouble());
}

int Value::asInt() const {
    if (getType() == Type::INTEGER) return std::get<int>(_v);
    if (getType() == Type::STRING) {
        // Stops at the first non-digit, so "12.9" gives 12 and "1e3" gives 1, although asDouble
        // reads 1000. The clamp matters where long is wider than int.
        const long l = std::strtol(std::get<std::string>(_v).c_str(), nullptr, 10);
        return static_cast<int>(std::clamp<long>(l, INT_MIN, INT_MAX));
    }
    // Saturates; NaN (from a file, or a string such as "nan") reads as 0.
    double d = asDouble();
    if (std::isnan(d)) return 0;
    // Range checks come before the cast, because converting an out-of-range double to int is
    // undefined.
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

std::string Value::asString() const {
    std::ostringstream out;
    switch (getType()) {
        case Type::BOOLEAN: return std::get<bool>(_v) ? "true" : "false";
        case Type::INTEGER: return std::to_string(std::get<int>(_v));
        // Default stream precision keeps six significant digits: 1234567 becomes "1.23457e+06".
        case Type::FLOAT: out << std::get<float>(_v); return out.str();
        case Type::DOUBLE: out << std::get<double>(_v); return out.str();
        case Type::STRING: return std::get<std::string>(_v);
        default: return "";
    }
}

const ValueVector& Value::asValueVector() const {
    if (auto* v = std::get_if<ValueVector>(&_v)) return *v;
    return kEmptyVector;
}

const ValueMap& Value::asValueMap() const {
    if (auto* m = std::get_if<ValueMap>(&_v)) return *m;
    return kEmptyMap;
}

ValueVector& Value::asValueVector() {
    // The non-const overload discards a value of another type: an integer 5 becomes an empty
    // vector, even if the caller only meant to read.
    if (!std::holds_alternative<ValueVector>(_v)) _v = ValueVector{};
    return std::get<ValueVector>(_v);
}

ValueMap& Value::asValueMap() {
    if (!std::holds_alternative<ValueMap>(_v)) _v = ValueMap{};
    return std::get<ValueMap>(_v);
}

}  // namespace eng
