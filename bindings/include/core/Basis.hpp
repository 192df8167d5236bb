// 3x3 matrix with the layout of godot_basis: elements[i] is row i, get_axis(i) is column i.
#pragma once

#include "Defs.hpp"
#include "Vector3.hpp"

#include <cmath>
#include <type_traits>

namespace godot {

struct Basis {
    Vector3 elements[3];

    constexpr Basis() : elements{ Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) } {}
    constexpr Basis(const Vector3 &row0, const Vector3 &row1, const Vector3 &row2) :
            elements{ row0, row1, row2 } {}

    // Right-handed rotation by angle radians about a normalised axis (Rodrigues' formula).
    Basis(const Vector3 &axis, real_t angle) {
        const real_t c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        const real_t x = axis.x, y = axis.y, z = axis.z;
        elements[0] = Vector3(c + t * x * x, t * x * y - s * z, t * x * z + s * y);
        elements[1] = Vector3(t * x * y + s * z, c + t * y * y, t * y * z - s * x);
        elements[2] = Vector3(t * x * z - s * y, t * y * z + s * x, c + t * z * z);
    }

    Vector3 get_axis(int i) const { return Vector3(elements[0][i], elements[1][i], elements[2][i]); }
    void set_axis(int i, const Vector3 &v) {
        elements[0][i] = v.x;
        elements[1][i] = v.y;
        elements[2][i] = v.z;
    }

    Vector3 xform(const Vector3 &v) const {
        return Vector3(elements[0].dot(v), elements[1].dot(v), elements[2].dot(v));
    }
    Vector3 xform_inv(const Vector3 &v) const {
        return Vector3(get_axis(0).dot(v), get_axis(1).dot(v), get_axis(2).dot(v));
    }

    Basis operator*(const Basis &b) const {
        const Vector3 c0 = b.get_axis(0), c1 = b.get_axis(1), c2 = b.get_axis(2);
        Basis r;
        for (int i = 0; i < 3; i++) {
            r.elements[i] = Vector3(elements[i].dot(c0), elements[i].dot(c1), elements[i].dot(c2));
        }
        return r;
    }
    Basis &operator*=(const Basis &b) { return *this = *this * b; }

    bool operator==(const Basis &b) const {
        return elements[0] == b.elements[0] && elements[1] == b.elements[1] && elements[2] == b.elements[2];
    }
    bool operator!=(const Basis &b) const { return !(*this == b); }
    bool is_finite() const { return elements[0].is_finite() && elements[1].is_finite() && elements[2].is_finite(); }

    Basis transposed() const { return Basis(get_axis(0), get_axis(1), get_axis(2)); }

    real_t determinant() const { return elements[0].dot(elements[1].cross(elements[2])); }

    // A singular basis is returned unchanged, as the engine does, rather than filled with infinities.
    Basis inverse() const {
        const Vector3 c0 = elements[1].cross(elements[2]);
        const Vector3 c1 = elements[2].cross(elements[0]);
        const Vector3 c2 = elements[0].cross(elements[1]);
        const real_t det = elements[0].dot(c0);
        if (det == 0) {
            return *this;
        }
        // The cross products of the rows are the columns of the adjugate.
        Basis r;
        r.set_axis(0, c0 / det);
        r.set_axis(1, c1 / det);
        r.set_axis(2, c2 / det);
        return r;
    }

    // Column lengths, negated when the basis mirrors, as the engine reports them.
    Vector3 get_scale() const {
        const real_t sign = determinant() < 0 ? real_t(-1) : real_t(1);
        return Vector3(get_axis(0).length(), get_axis(1).length(), get_axis(2).length()) * sign;
    }

    // Gram-Schmidt on the columns: X keeps its direction, Y and Z are made perpendicular to it.
    Basis orthonormalized() const {
        const Vector3 x = get_axis(0).normalized();
        Vector3 y = get_axis(1);
        y = (y - x * x.dot(y)).normalized();
        Vector3 z = get_axis(2);
        z = (z - x * x.dot(z) - y * y.dot(z)).normalized();
        Basis r;
        r.set_axis(0, x);
        r.set_axis(1, y);
        r.set_axis(2, z);
        return r;
    }

    // Rotates in the parent frame: the new rotation is applied after this one.
    Basis rotated(const Vector3 &axis, real_t angle) const { return Basis(axis, angle) * *this; }

    static const Basis IDENTITY;
};

inline const Basis Basis::IDENTITY = Basis();

static_assert(sizeof(Basis) == 36, "Basis must match godot_basis");
static_assert(std::is_standard_layout<Basis>::value && std::is_trivially_copyable<Basis>::value,
        "Basis is passed to the engine as raw memory");

}  // namespace godot
