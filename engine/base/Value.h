#pragma once
// The engine value: bool, int, float, double, string, vector of values or string map of values,
// with lenient conversions (a string "12.9" reads as float 12.9, a number as its string).
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    explicit Value(bool v) : _v(v) {}
    explicit Value(int v) : _v(v) {}
    explicit Value(float v) : _v(v) {}
    explicit Value(double v) : _v(v) {}
    explicit Value(const char* v) : _v(std::string(v ? v : "")) {}
    explicit Value(std::string v) : _v(std::move(v)) {}
    explicit Value(ValueVector v) : _v(std::move(v)) {}
    explicit Value(ValueMap v) : _v(std::move(v)) {}

    [[nodiscard]] Type getType() const { return static_cast<Type>(_v.index()); }
    [[nodiscard]] bool isNull() const { return getType() == Type::NONE; }

    [[nodiscard]] bool asBool() const;
    [[nodiscard]] int asInt() const;
    [[nodiscard]] float asFloat() const;
    [[nodiscard]] double asDouble() const;
    [[nodiscard]] std::string asString() const;
    // Empty containers for values of another type.
    [[nodiscard]] const ValueVector& asValueVector() const;
    [[nodiscard]] const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const { return _v == o._v; }

    static const Value Null;

private:
    std::variant<std::monostate, bool, int, float, double, std::string, ValueVector, ValueMap> _v;
};

}  // namespace eng
