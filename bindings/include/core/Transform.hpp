// Affine 3D transform with the layout of godot_transform: basis, then origin.
#pragma once

#include "Basis.hpp"
#include "Defs.hpp"
#include "Vector3.hpp"

#include <cstddef>
#include <type_traits>

namespace godot {

struct Transform {
    Basis basis;
    Vector3 origin;

    constexpr Transform() : basis(), origin() {}
    constexpr Transform(const Basis &p_basis, const Vector3 &p_origin) : basis(p_basis), origin(p_origin) {}

    Vector3 xform(const Vector3 &v) const { return basis.xform(v) + origin; }
    // Exact only for an orthonormal basis, like the engine; use affine_inverse().xform otherwise.
    Vector3 xform_inv(const Vector3 &v) const { return basis.xform_inv(v - origin); }

    Transform operator*(const Transform &t) const { return Transform(basis * t.basis, xform(t.origin)); }

    bool operator==(const Transform &t) const { return basis == t.basis && origin == t.origin; }
    bool operator!=(const Transform &t) const { return !(*this == t); }
    bool is_finite() const { return basis.is_finite() && origin.is_finite(); }

    Transform affine_inverse() const {
        const Basis inv = basis.inverse();
        return Transform(inv, inv.xform(-origin));
    }
    // Cheaper inverse, valid only when the basis is a pure rotation.
    Transform inverse() const {
        const Basis inv = basis.transposed();
        return Transform(inv, inv.xform(-origin));
    }

    // The offset is along this transform's own axes, as in the engine's 3.x translated().
    Transform translated(const Vector3 &offset) const {
        return Transform(basis, origin + basis.xform(offset));
    }

    static const Transform IDENTITY;
};

inline const Transform Transform::IDENTITY = Transform();

static_assert(sizeof(Transform) == 48, "Transform must match godot_transform");
static_assert(offsetof(Transform, origin) == 36, "godot_transform keeps the origin after the basis");
static_assert(std::is_standard_layout<Transform>::value && std::is_trivially_copyable<Transform>::value,
        "Transform is passed to the engine as raw memory");

}  // namespace godot
