// Two-component vector with the layout of godot_vector2.
#pragma once

#include "Defs.hpp"

#include <cmath>
#include <type_traits>

namespace godot {

// Does component-wise arithmetic on a pair of real_t that the engine can read directly as memory.
// The binary operators return new values and the compound forms change the vector in place;
// normalized() builds on length(), which builds on length_squared(). Division does not check for
// zero, so a zero divisor gives infinities or NaNs.
struct Vector2 {
    real_t x, y;

    constexpr Vector2() : x(0), y(0) {}
    constexpr Vector2(real_t p_x, real_t p_y) : x(p_x), y(p_y) {}

    Vector2 operator+(const Vector2 &v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2 &v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(const Vector2 &v) const { return Vector2(x * v.x, y * v.y); }
    Vector2 operator/(const Vector2 &v) const { return Vector2(x / v.x, y / v.y); }
    Vector2 operator*(real_t s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(real_t s) const { return Vector2(x / s, y / s); }

    Vector2 &operator+=(const Vector2 &v) { x += v.x; y += v.y; return *this; }
    Vector2 &operator-=(const Vector2 &v) { x -= v.x; y -= v.y; return *this; }
    Vector2 &operator*=(real_t s) { x *= s; y *= s; return *this; }

    // Exact comparison without tolerance: a NaN component makes a vector unequal even to itself,
    // while 0 and -0 are equal.
    bool operator==(const Vector2 &v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2 &v) const { return !(*this == v); }

    real_t dot(const Vector2 &v) const { return x * v.x + y * v.y; }
    real_t length_squared() const { return x * x + y * y; }
    real_t length() const { return std::sqrt(length_squared()); }

    // A zero vector stays zero instead of turning into NaNs, as in the engine.
    Vector2 normalized() const {
        // (3, 4) has length 5 and gives (0.6, 0.8).
        const real_t l = length();
        return l == 0 ? Vector2() : Vector2(x / l, y / l);
    }

    static const Vector2 ZERO;
};

inline Vector2 operator*(real_t s, const Vector2 &v) { return v * s; }

inline const Vector2 Vector2::ZERO = Vector2(0, 0);

// Two 4-byte floats; a virtual method or another data member would break the match.
static_assert(sizeof(Vector2) == 8, "Vector2 must match godot_vector2");
static_assert(std::is_standard_layout<Vector2>::value && std::is_trivially_copyable<Vector2>::value,
        "Vector2 is passed to the engine as raw memory");

}  // namespace godot
