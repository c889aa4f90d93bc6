/*
 * Geometry and colour data passed around by value, with no allocation and no error reporting. Rect
 * is built from a Vec2 and a Size, and AffineTransform maps points directly and rectangles through
 * their corners. Each type's named constants are declared inside the struct and defined after it,
 * because a type is still incomplete within its own body. Default construction gives zero
 * geometry, the identity transform or opaque white.
 */
#pragma once
// Small value types: 2D points, sizes, rectangles, affine transforms and colours.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // A zero divisor is not checked; with IEEE floats the result is infinite or NaN.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison, so values reached by different arithmetic may differ in the last bit;
    // fuzzyEquals() is the one with a tolerance.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    [[nodiscard]] float distance(const Vec2& o) const { return (*this - o).length(); }
    // The tolerance applies to each axis separately, so it describes a square: with eps 1, (0,0)
    // and (1,1) match although they lie 1.41 apart. A NaN coordinate matches nothing.
    [[nodiscard]] bool fuzzyEquals(const Vec2& o, float eps) const {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }
inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
// Anchors are fractions of a box with y pointing up: 0 is the left or bottom edge, 1 the right or
// top.
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.f, 1.f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_RIGHT{1.f, 1.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1.f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0.f};

struct Size {
    float width = 0.f;
    float height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// The origin is the corner with the smallest coordinates, which holds only while width and height
// are not negative. Nothing normalises the size: x 0 with width -10 gives min 0 and max -10, and
// such a rectangle contains no point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    [[nodiscard]] constexpr float getMinX() const { return origin.x; }
    [[nodiscard]] constexpr float getMidX() const { return origin.x + size.width / 2.f; }
    [[nodiscard]] constexpr float getMaxX() const { return origin.x + size.width; }
    [[nodiscard]] constexpr float getMinY() const { return origin.y; }
    [[nodiscard]] constexpr float getMidY() const { return origin.y + size.height / 2.f; }
    [[nodiscard]] constexpr float getMaxY() const { return origin.y + size.height; }
    // Edges included.
    [[nodiscard]] constexpr bool containsPoint(const Vec2& p) const {
        // A point on a border shared by two rectangles is inside both, and a zero-size rectangle
        // still contains its own origin.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Touching edges count as intersecting.
    [[nodiscard]] constexpr bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis; without one the rectangles meet. Spans 0 to 10 and 10 to
        // 15 have no gap, since 10 < 10 is false.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The smallest rectangle covering both. An empty rectangle is not neutral here: ZERO joined
    // with {10, 10, 5, 5} gives {0, 0, 15, 15}, so start an accumulation from the first real
    // rectangle.
    [[nodiscard]] Rect unionWithRect(const Rect& r) const {
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

// 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    // The defaults are the identity, which is what an empty initialiser yields in inverted() and
    // IDENTITY.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
    [[nodiscard]] constexpr Vec2 apply(const Vec2& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // Gives the axis-aligned box around the transformed corners, which under rotation can be
    // larger than the shape itself. A quarter turn (a 0, b 1, c -1, d 0) takes {0, 0, 2, 1} to
    // {-1, 0, 1, 2}. All four corners are needed, as rotation, skew or a negative scale can make a
    // different one the extreme.
    [[nodiscard]] Rect apply(const Rect& r) const {
        Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                     apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
        // Seeded from a real corner, not from zero, so that a box far from the origin does not
        // stretch back to it.
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const auto& q : p) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The composition that applies this transform first, then `parent`.
    [[nodiscard]] constexpr AffineTransform then(const AffineTransform& parent) const {
        // Order matters: scaling by 2 and then moving by 5 takes x 1 to 7, while moving first and
        // then scaling takes it to 12.
        return {a * parent.a + b * parent.c, a * parent.b + b * parent.d,
                c * parent.a + d * parent.c, c * parent.b + d * parent.d,
                tx * parent.a + ty * parent.c + parent.tx, tx * parent.b + ty * parent.d + parent.ty};
    }
    // Divides the adjugate by the determinant. Scale 2 with tx 6 has determinant 4 and inverts to
    // scale 0.5 with tx -3, so 10 goes back to 2. A transform that flattens the plane (determinant
    // exactly 0) has no inverse and yields the identity, which the caller cannot tell from a real
    // result.
    [[nodiscard]] AffineTransform inverted() const {
        float det = a * d - b * c;
        if (det == 0.f) return {};
        float inv = 1.f / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, MAGENTA, ORANGE, GRAY;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Adds an alpha to an opaque colour; the channels are copied unchanged, not premultiplied.
    constexpr Color4B(const Color3B& c, std::uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static const Color4B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, MAGENTA, ORANGE, GRAY;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

// Channels run nominally from 0 to 1 but are not clamped, so arithmetic on them may leave that
// range.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0..255 onto 0..1, with 255 landing exactly on 1 and 127 on about 0.498. Explicit, so a
    // byte colour never turns into a float one unnoticed.
    explicit constexpr Color4F(const Color4B& c)
        : r(static_cast<float>(c.r) / 255.f), g(static_cast<float>(c.g) / 255.f), b(static_cast<float>(c.b) / 255.f),
          a(static_cast<float>(c.a) / 255.f) {}
    static const Color4F WHITE, BLACK;
};
inline constexpr Color4F Color4F::WHITE{1.f, 1.f, 1.f, 1.f};
inline constexpr Color4F Color4F::BLACK{0.f, 0.f, 0.f, 1.f};

}  // namespace eng
