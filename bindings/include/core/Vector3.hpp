// Three-component vector with the layout of godot_vector3.
#pragma once

#include "Defs.hpp"

#include <cmath>
#include <type_traits>

namespace godot {

// Does component-wise arithmetic and the geometry of 3D vectors on three packed real_t that the
// engine can read directly as memory. Length, distance and angle all rest on dot(), and the angle
// also on cross(). normalize() changes the vector in place, while normalized() runs it on a copy.
// The named directions follow the engine's axes, with up along +Y and forward along -Z.
struct Vector3 {
    enum Axis { AXIS_X, AXIS_Y, AXIS_Z };

    real_t x, y, z;

    constexpr Vector3() : x(0), y(0), z(0) {}
    constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) : x(p_x), y(p_y), z(p_z) {}

    // Index 0, 1 or 2; named members rather than pointer arithmetic keep this well-defined.
    const real_t &operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Writable counterpart, so v[1] = 5 sets y; the index is not checked, and a value other than 0
    // or 1 selects z.
    real_t &operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    Vector3 operator+(const Vector3 &v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3 &v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(const Vector3 &v) const { return Vector3(x * v.x, y * v.y, z * v.z); }
    Vector3 operator/(const Vector3 &v) const { return Vector3(x / v.x, y / v.y, z / v.z); }
    Vector3 operator*(real_t s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(real_t s) const { return Vector3(x / s, y / s, z / s); }

    Vector3 &operator+=(const Vector3 &v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3 &operator-=(const Vector3 &v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3 &operator*=(real_t s) { x *= s; y *= s; z *= s; return *this; }

    // Exact comparison, so vectors that differ only by rounding are unequal; a NaN component makes
    // a vector unequal even to itself.
    bool operator==(const Vector3 &v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3 &v) const { return !(*this == v); }
    // False when a component is a NaN or an infinity.
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    real_t dot(const Vector3 &v) const { return x * v.x + y * v.y + z * v.z; }
    // Order matters: X cross Y gives (0, 0, 1), and swapping the two flips the sign. Parallel
    // vectors give zero.
    Vector3 cross(const Vector3 &v) const {
        return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    // Takes no square root, so it is the cheaper choice for comparing lengths: (1, 2, 2) gives 9,
    // where length() gives 3.
    real_t length_squared() const { return dot(*this); }
    real_t length() const { return std::sqrt(length_squared()); }

    // A zero vector stays zero instead of turning into NaNs, as in the engine.
    void normalize() {
        // The length is kept in a local because dividing x would change a length computed
        // afterwards.
        const real_t l = length();
        if (l == 0) {
            x = y = z = 0;
        } else {
            x /= l;
            y /= l;
            z /= l;
        }
    }
    Vector3 normalized() const {
        Vector3 v = *this;
        v.normalize();
        return v;
    }

    real_t distance_to(const Vector3 &v) const { return (v - *this).length(); }
    // atan2 stays accurate near 0 and pi, where acos of the normalised dot product does not.
    real_t angle_to(const Vector3 &v) const { return std::atan2(cross(v).length(), dot(v)); }
    Vector3 abs() const { return Vector3(std::fabs(x), std::fabs(y), std::fabs(z)); }

    static const Vector3 ZERO, ONE, UP, DOWN, LEFT, RIGHT, FORWARD, BACK;
};

inline Vector3 operator*(real_t s, const Vector3 &v) { return v * s; }

inline const Vector3 Vector3::ZERO = Vector3(0, 0, 0);
inline const Vector3 Vector3::ONE = Vector3(1, 1, 1);
inline const Vector3 Vector3::UP = Vector3(0, 1, 0);
inline const Vector3 Vector3::DOWN = Vector3(0, -1, 0);
inline const Vector3 Vector3::LEFT = Vector3(-1, 0, 0);
inline const Vector3 Vector3::RIGHT = Vector3(1, 0, 0);
inline const Vector3 Vector3::FORWARD = Vector3(0, 0, -1);
inline const Vector3 Vector3::BACK = Vector3(0, 0, 1);

// Three 4-byte floats with no padding; aligning the struct to 16 bytes would grow it to 16 and
// fail here.
static_assert(sizeof(Vector3) == 12, "Vector3 must match godot_vector3");
static_assert(std::is_standard_layout<Vector3>::value && std::is_trivially_copyable<Vector3>::value,
        "Vector3 is passed to the engine as raw memory");

}  // namespace godot
