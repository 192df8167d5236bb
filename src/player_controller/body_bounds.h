// What a rigid body simulated in single precision can really report as its
// state. A state update beyond these bounds is refused: a basis scaled by 1e10
// or sheared, or a body far out, turns its neighbours' physics NaN through
// their contacts on every peer.
#ifndef BODY_BOUNDS_H
#define BODY_BOUNDS_H

#include <cmath>

#include <Transform.hpp>
#include <Vector3.hpp>

namespace godot {
namespace body_bounds {

// A character may be scaled from 0.01 to 100 (each axis on its own); 1% more
// on either side absorbs the rounding of a scaled, rotated basis.
constexpr float MIN_AXIS_LENGTH = 0.0099f;
constexpr float MAX_AXIS_LENGTH = 101.0f;
// The cosine of the angle between two axes: a body's basis stays square to
// within about 1e-6; 0.01 (0.57 degrees) is far from any shear that matters.
constexpr float MAX_AXIS_COSINE = 0.01f;
// Beyond 1e6 a position component steps by 1/8 unit or more, and squared
// distances near 1e12 are still far from the single-precision limit.
constexpr float MAX_ORIGIN = 1.0e6f;
// 1e5 units a second crosses the whole bounded world in 20 s, far beyond any
// body that a game simulates; its square stays far from the limit too.
constexpr float MAX_VELOCITY = 1.0e5f;

inline bool within(const Vector3 &v, float bound) {
    return std::fabs(v.x) <= bound && std::fabs(v.y) <= bound && std::fabs(v.z) <= bound;
}

// Why `basis` is no rigid body's (scaled within the bounds), or null. Expects
// finite numbers.
inline const char *basis_fault(const Basis &basis) {
    const Vector3 axes[3] = {basis.get_axis(0), basis.get_axis(1), basis.get_axis(2)};
    float lengths[3];
    for (int i = 0; i < 3; i++) {
        lengths[i] = axes[i].length();
        if (!(lengths[i] >= MIN_AXIS_LENGTH && lengths[i] <= MAX_AXIS_LENGTH)) {
            return "an axis of its basis is not of a length from 0.01 to 100";
        }
    }
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        if (std::fabs(axes[i].dot(axes[j])) > MAX_AXIS_COSINE * lengths[i] * lengths[j]) {
            return "the axes of its basis are not square";
        }
    }
    return nullptr;
}

inline const char *transform_fault(const Transform &t) {
    if (!within(t.origin, MAX_ORIGIN)) {
        return "its origin lies beyond 1e6";
    }
    return basis_fault(t.basis);
}

inline const char *velocity_fault(const Vector3 &v) {
    return within(v, MAX_VELOCITY) ? nullptr : "a velocity beyond 1e5";
}

inline const char *state_fault(const Transform &t, const Vector3 &velocity) {
    const char *fault = transform_fault(t);
    return fault != nullptr ? fault : velocity_fault(velocity);
}

}  // namespace body_bounds
}  // namespace godot

#endif
