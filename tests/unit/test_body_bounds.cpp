// The bounds of a state that a rigid body can report: every transform of a
// real body passes, a scaled character included; absurd ones do not.
#include "playercontroller.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using godot::Basis;
using godot::Transform;
using godot::Vector3;
namespace bounds = godot::body_bounds;

Basis scaled(const Basis &b, const Vector3 &s) {
    Basis out = b;
    for (int i = 0; i < 3; i++) {
        out.set_axis(i, b.get_axis(i) * s[i]);
    }
    return out;
}

const Basis TURNED = Basis(Vector3(1, 2, 3).normalized(), 2.3f).rotated(Vector3(0, 1, 0), -0.7f);

TEST(BodyBounds, EveryBasisOfARealBodyPasses) {
    const Basis accepted[] = {
        Basis(),
        TURNED,
        scaled(TURNED, Vector3(0.01f, 0.01f, 0.01f)),
        scaled(TURNED, Vector3(100, 100, 100)),
        scaled(TURNED, Vector3(0.01f, 1, 100)),
        // the drift of a body that has spun for a long time
        Basis(Vector3(1, 1e-4f, 0), Vector3(-1e-4f, 1, 2e-4f), Vector3(0, -2e-4f, 1.0001f)),
        // a mirrored body is still rigid
        scaled(TURNED, Vector3(-1, 1, 1)),
    };
    for (const Basis &b : accepted) {
        const char *fault = bounds::basis_fault(b);
        EXPECT_EQ(fault, nullptr) << fault;
    }
}

TEST(BodyBounds, AnAbsurdBasisIsRefused) {
    Basis sheared = TURNED;
    sheared.set_axis(1, TURNED.get_axis(1) + TURNED.get_axis(0) * 0.1f);
    Basis sheared_1e30 = Basis();
    sheared_1e30.set_axis(1, Vector3(1e30f, 1, 0));
    const Basis refused[] = {
        scaled(TURNED, Vector3(1e10f, 1e10f, 1e10f)),
        scaled(TURNED, Vector3(1e20f, 1e20f, 1e20f)),
        scaled(TURNED, Vector3(1, 1, 200)),
        scaled(TURNED, Vector3(0.005f, 1, 1)),
        Basis(Vector3(), Vector3(), Vector3()),
        sheared,
        sheared_1e30,
        // two axes the same
        Basis(Vector3(1, 1, 0), Vector3(0, 0, 1), Vector3(0, 0, 0)).transposed(),
    };
    for (const Basis &b : refused) {
        EXPECT_NE(bounds::basis_fault(b), nullptr) << "axes " << b.get_axis(0).x << ", " << b.get_axis(1).x << ", "
                                                   << b.get_axis(2).x;
    }
}

TEST(BodyBounds, OriginAndVelocityStopWhereSinglePrecisionStopsSimulating) {
    EXPECT_EQ(bounds::state_fault(Transform(TURNED, Vector3(-1e6f, 5, 1e6f)), Vector3(1e5f, -1e5f, 0)), nullptr);
    EXPECT_NE(bounds::state_fault(Transform(TURNED, Vector3(0, 1.01e6f, 0)), Vector3()), nullptr);
    EXPECT_NE(bounds::state_fault(Transform(TURNED, Vector3()), Vector3(0, 0, -1.01e5f)), nullptr);
    EXPECT_NE(bounds::state_fault(Transform(TURNED, Vector3(1e18f, 0, 0)), Vector3()), nullptr);
}

}  // namespace
