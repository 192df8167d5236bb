// Unit tests for the plain-data maths types of the binding layer.
#include "Basis.hpp"
#include "Transform.hpp"
#include "Vector2.hpp"
#include "Vector3.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace godot {
// Lets GoogleTest print the vectors it compares.
void PrintTo(const Vector3 &v, std::ostream *os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace godot

namespace {

using godot::Basis;
using godot::real_t;
using godot::Transform;
using godot::Vector2;
using godot::Vector3;

constexpr real_t PI = 3.14159265358979f;
// Absolute tolerance for each component, roughly 84 times the float spacing at 1. Results built
// from larger values or longer chains of operations pass a wider one.
constexpr real_t EPS = 1e-5f;

// Multiplies before dividing, in single precision: deg(46) is about 0.8029 radians.
real_t deg(real_t degrees) { return degrees * PI / 180; }

::testing::AssertionResult near(const Vector3 &expected, const Vector3 &got, real_t eps = EPS) {
    // Each component is judged alone, so the vectors may lie slightly further apart than eps in
    // length. A NaN on either side makes a comparison false and so counts as a failure.
    if (std::fabs(expected.x - got.x) <= eps && std::fabs(expected.y - got.y) <= eps &&
            std::fabs(expected.z - got.z) <= eps) {
        return ::testing::AssertionSuccess();
    }
    // PrintToString finds PrintTo by argument-dependent lookup, which is why that overload has to
    // live in namespace godot.
    return ::testing::AssertionFailure() << "expected " << ::testing::PrintToString(expected) << ", got "
                                         << ::testing::PrintToString(got);
}

::testing::AssertionResult near(const Basis &expected, const Basis &got, real_t eps = EPS) {
    // Compares the stored rows and stops at the first mismatch; the vector overload's message is
    // kept and the row number appended.
    for (int i = 0; i < 3; i++) {
        ::testing::AssertionResult row = near(expected.elements[i], got.elements[i], eps);
        if (!row) {
            return row << " in row " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// A basis that scales, skews and rotates, so that transpose and inverse differ.
Basis skewed_basis() {
    // The determinant is 8.9625, well away from zero, so the basis can be inverted. Its first two
    // columns have a dot product of 1, so they are not perpendicular, and the rotation below
    // changes neither fact.
    const Basis scale_and_skew(Vector3(2, 0.5f, 0), Vector3(0, 1.5f, -0.25f), Vector3(0.3f, 0, 3));
    return scale_and_skew.rotated(Vector3(1, 2, 3).normalized(), 0.7f);
}

TEST(Vector, NormalizedZeroVectorStaysZero) {
    // Dividing by a zero length would give NaN, which compares unequal even to itself. The copying
    // and the in-place form are separate methods, so both are checked.
    EXPECT_EQ(Vector2::ZERO, Vector2().normalized());
    EXPECT_EQ(Vector3::ZERO, Vector3().normalized());
    Vector3 v;
    v.normalize();
    EXPECT_EQ(Vector3::ZERO, v);
}

TEST(Vector, NormalizedHasUnitLengthAndKeepsDirection) {
    // The 3-4-5 triangle gives length 5, hence components 0.6 and -0.8 with the signs kept.
    EXPECT_FLOAT_EQ(1.0f, Vector2(3, -4).normalized().length());
    EXPECT_EQ(Vector2(0.6f, -0.8f), Vector2(3, -4).normalized());
    EXPECT_TRUE(near(Vector3(0, 0.6f, -0.8f), Vector3(0, 3, -4).normalized()));
}

TEST(Vector3, IndexReadsAndWritesTheNamedComponents) {
    Vector3 v(1, 2, 3);
    EXPECT_EQ(1, v[Vector3::AXIS_X]);
    EXPECT_EQ(2, v[Vector3::AXIS_Y]);
    EXPECT_EQ(3, v[Vector3::AXIS_Z]);
    // Writing through the index must reach the vector itself, and only the middle component may
    // change.
    v[Vector3::AXIS_Y] = 7;
    EXPECT_EQ(Vector3(1, 7, 3), v);
}

TEST(Vector3, DirectionConstantsFollowTheEngineConvention) {
    struct Case {
        const char *name;
        Vector3 constant, expected;
    } cases[] = {
        {"UP", Vector3::UP, {0, 1, 0}},          {"DOWN", Vector3::DOWN, {0, -1, 0}},
        {"LEFT", Vector3::LEFT, {-1, 0, 0}},     {"RIGHT", Vector3::RIGHT, {1, 0, 0}},
        {"FORWARD", Vector3::FORWARD, {0, 0, -1}}, {"BACK", Vector3::BACK, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.constant);
    }
}

TEST(Vector3, CrossIsRightHanded) {
    // X cross Y is (0, 0, 1), which is BACK because FORWARD is -Z. Swapping the operands flips the
    // sign, as the next line checks.
    EXPECT_EQ(Vector3::BACK, Vector3::RIGHT.cross(Vector3::UP));
    EXPECT_EQ(Vector3::FORWARD, Vector3::UP.cross(Vector3::RIGHT));
    EXPECT_EQ(Vector3::RIGHT, Vector3::UP.cross(Vector3::BACK));
}

TEST(Vector3, AngleTo) {
    struct Case {
        const char *name;
        Vector3 from, to;
        real_t expected;
    } cases[] = {
        {"parallel", Vector3::UP, Vector3(0, 5, 0), 0},
        {"opposite", Vector3::UP, Vector3::DOWN, PI},
        {"perpendicular", Vector3::UP, Vector3::FORWARD, PI / 2},
        {"tilted 46 degrees", Vector3::UP, Vector3(std::sin(deg(46)), std::cos(deg(46)), 0) * 3, deg(46)},
        // acos of the dot product would round this to zero in single precision.
        {"nearly parallel", Vector3::UP, Vector3(std::sin(0.001f), std::cos(0.001f), 0), 0.001f},
        {"from a zero vector", Vector3::ZERO, Vector3::UP, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The angle is unsigned and must not depend on the order of operands, so both are tried;
        // this also puts the zero vector on each side. The tilted case is scaled by 3 to show that
        // length has no influence.
        EXPECT_NEAR(c.expected, c.from.angle_to(c.to), 1e-6f);
        EXPECT_NEAR(c.expected, c.to.angle_to(c.from), 1e-6f);
    }
}

TEST(Vector3, DistanceAndAbs) {
    // The difference is (0, 3, -4), so the distance is 5.
    EXPECT_FLOAT_EQ(5.0f, Vector3(1, 1, 1).distance_to(Vector3(1, 4, -3)));
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(-1, 2, -3).abs());
}

TEST(Basis, GetAxisReturnsColumnsNotRows) {
    // The constructor takes rows, so axis 0 collects the first entry of each row: 1, 4, 7.
    Basis b(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
    EXPECT_EQ(Vector3(1, 4, 7), b.get_axis(0));
    EXPECT_EQ(Vector3(2, 5, 8), b.get_axis(1));
    EXPECT_EQ(Vector3(3, 6, 9), b.get_axis(2));

    // Replacing column 1 touches the middle entry of every row and leaves the others: row 0 goes
    // from (1, 2, 3) to (1, -1, 3).
    b.set_axis(1, Vector3(-1, -2, -3));
    EXPECT_EQ(Vector3(1, -1, 3), b.elements[0]);
    EXPECT_EQ(Vector3(4, -2, 6), b.elements[1]);
    EXPECT_EQ(Vector3(7, -3, 9), b.elements[2]);
}

TEST(Basis, XformOfAPositiveRotationIsRightHanded) {
    struct Case {
        const char *name;
        Vector3 axis;
        real_t angle;
        Vector3 input, expected;
    } cases[] = {
        {"90 about Y turns X into -Z", Vector3::UP, PI / 2, Vector3::RIGHT, Vector3::FORWARD},
        {"90 about Y turns -Z into -X", Vector3::UP, PI / 2, Vector3::FORWARD, Vector3::LEFT},
        {"90 about X turns Y into Z", Vector3::RIGHT, PI / 2, Vector3::UP, Vector3::BACK},
        {"90 about Z turns X into Y", Vector3::BACK, PI / 2, Vector3::RIGHT, Vector3::UP},
        {"-90 about Y turns X into Z", Vector3::UP, -PI / 2, Vector3::RIGHT, Vector3::BACK},
        {"120 about the diagonal cycles X to Y", Vector3::ONE.normalized(), deg(120), Vector3::RIGHT,
                Vector3::UP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Basis b(c.axis, c.angle);
        // Needs a tolerance because the cosine of a float PI / 2 is not exactly zero.
        EXPECT_TRUE(near(c.expected, b.xform(c.input)));
        EXPECT_TRUE(near(c.input, b.xform_inv(c.expected)));
        // A determinant of +1 rules out a reflection or a scale, which a single transformed vector
        // could not show.
        EXPECT_NEAR(1.0f, b.determinant(), EPS);
    }
    // A rotated basis's X column is where X goes.
    EXPECT_TRUE(near(Vector3::FORWARD, Basis(Vector3::UP, PI / 2).get_axis(0)));
}

TEST(Basis, ProductAppliesTheRightFactorFirst) {
    const Basis yaw(Vector3::UP, PI / 2), pitch(Vector3::RIGHT, PI / 2);
    const Vector3 v(1, 2, 3);
    // The operands must not commute for this to prove anything. Here (1, 2, 3) yawed is (3, 2, -1)
    // and then pitched is (3, 1, 2), while the opposite order gives (2, -3, -1).
    EXPECT_TRUE(near(pitch.xform(yaw.xform(v)), (pitch * yaw).xform(v)));
    EXPECT_TRUE(near(yaw.xform(pitch.xform(v)), (yaw * pitch).xform(v)));

    // rotated() applies the new rotation after the existing one: X -> -Z -> Y.
    EXPECT_TRUE(near(Vector3::UP, yaw.rotated(Vector3::RIGHT, PI / 2).xform(Vector3::RIGHT)));

    Basis b = yaw;
    // The product is written over its own left operand, so entries still needed must not be
    // overwritten before they are read.
    b *= pitch;
    EXPECT_EQ(yaw * pitch, b);
}

TEST(Basis, InverseUndoesANonOrthogonalBasis) {
    const Basis b = skewed_basis();
    EXPECT_TRUE(near(Basis::IDENTITY, b * b.inverse()));
    EXPECT_TRUE(near(Basis::IDENTITY, b.inverse() * b));
    // Confirms that the fixture really is non-orthogonal: if its transpose also worked as an
    // inverse, the two checks above could not tell the methods apart.
    EXPECT_FALSE(near(Basis::IDENTITY, b * b.transposed(), 1e-3f));
}

TEST(Basis, InverseOfASingularBasisIsReturnedUnchanged) {
    // The second row is twice the first, and with such small integers the determinant comes out as
    // exactly 0: -6 + 6. A caller cannot see from the returned basis that no inverse exists, so it
    // has to check the determinant itself.
    const Basis flat(Vector3(1, 2, 3), Vector3(2, 4, 6), Vector3(0, 1, 0));
    EXPECT_EQ(0, flat.determinant());
    EXPECT_EQ(flat, flat.inverse());
}

TEST(Basis, TransposeSwapsRowsAndColumns) {
    const Basis b(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
    EXPECT_EQ(Basis(Vector3(1, 4, 7), Vector3(2, 5, 8), Vector3(3, 6, 9)), b.transposed());
    // xform_inv multiplies by the transpose, giving (11, 13, 15) here. This basis is singular, so
    // the call is a true inverse only for orthonormal bases.
    EXPECT_EQ(b.xform_inv(Vector3(1, -1, 2)), b.transposed().xform(Vector3(1, -1, 2)));
}

TEST(Basis, GetScaleReadsColumnLengthsAndMirroring) {
    const Basis rot(Vector3(1, -2, 0.5f).normalized(), 1.1f);
    const Basis scale(Vector3(2, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 4));
    // The scale is applied before the rotation, so it stretches the columns of rot; scale * rot
    // would mix the factors across columns.
    EXPECT_TRUE(near(Vector3(2, 3, 4), (rot * scale).get_scale()));
    EXPECT_NEAR(24.0f, (rot * scale).determinant(), 1e-4f);

    const Basis mirror(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
    // Mirroring X alone makes the determinant -24, and that one sign is put on all three lengths.
    // The result therefore shows that a mirror exists, not which axis it was on.
    EXPECT_TRUE(near(Vector3(-2, -3, -4), (rot * scale * mirror).get_scale()));
}

TEST(Basis, OrthonormalizedKeepsXAndSquaresTheRest) {
    const Basis b = skewed_basis();
    const Basis o = b.orthonormalized();
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(1.0f, o.get_axis(i).length(), EPS) << "column " << i;
    }
    EXPECT_NEAR(0.0f, o.get_axis(0).dot(o.get_axis(1)), EPS);
    EXPECT_NEAR(0.0f, o.get_axis(0).dot(o.get_axis(2)), EPS);
    EXPECT_NEAR(0.0f, o.get_axis(1).dot(o.get_axis(2)), EPS);
    // X is only rescaled, and the other columns are made perpendicular to it, so the order of the
    // axes matters for a skewed input.
    EXPECT_TRUE(near(b.get_axis(0).normalized(), o.get_axis(0)));
    EXPECT_NEAR(1.0f, o.determinant(), EPS);
    EXPECT_TRUE(near(Basis::IDENTITY, o * o.transposed()));
}

TEST(Identity, ConstantsLeaveVectorsUnchanged) {
    const Vector3 v(1.5f, -2, 3);
    // A default-constructed basis is the identity, not all zeros.
    EXPECT_EQ(Basis(), Basis::IDENTITY);
    EXPECT_EQ(Basis(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)), Basis::IDENTITY);
    EXPECT_EQ(v, Basis::IDENTITY.xform(v));
    EXPECT_EQ(Transform(), Transform::IDENTITY);
    EXPECT_EQ(Vector3::ZERO, Transform::IDENTITY.origin);
    EXPECT_EQ(v, Transform::IDENTITY.xform(v));
    EXPECT_EQ(skewed_basis(), skewed_basis() * Basis::IDENTITY);
}

// GoogleTest builds a new fixture for each test. rigid is a pure rotation with an offset, while
// affine also scales and skews, so only rigid can be undone by a transpose.
class TransformTest : public ::testing::Test {
protected:
    const Transform rigid{Basis(Vector3::UP, PI / 2), Vector3(1, 2, 3)};
    const Transform affine{skewed_basis(), Vector3(-4, 0.5f, 2)};
    const Vector3 point{0.25f, -1, 2};
};

TEST_F(TransformTest, XformRotatesThenTranslates) {
    // RIGHT turns into (0, 0, -1), and adding the origin (1, 2, 3) gives (1, 2, 2). Translating
    // first would give another point.
    EXPECT_TRUE(near(Vector3(1, 2, 2), rigid.xform(Vector3::RIGHT)));
    EXPECT_TRUE(near(Vector3::RIGHT, rigid.xform_inv(Vector3(1, 2, 2))));
}

TEST_F(TransformTest, ProductAppliesTheRightFactorFirst) {
    EXPECT_TRUE(near(rigid.xform(affine.xform(point)), (rigid * affine).xform(point)));
    EXPECT_TRUE(near(affine.xform(rigid.xform(point)), (affine * rigid).xform(point)));
}

TEST_F(TransformTest, AffineInverseRoundTrips) {
    const Transform inv = affine.affine_inverse();
    // Wider tolerance, since rounding from the inversion and from two transforms adds up; both
    // orders are tried because each must cancel.
    EXPECT_TRUE(near(point, inv.xform(affine.xform(point)), 1e-4f));
    EXPECT_TRUE(near(point, affine.xform(inv.xform(point)), 1e-4f));
    EXPECT_TRUE(near(Basis::IDENTITY, (affine * inv).basis));
    EXPECT_TRUE(near(Vector3::ZERO, (affine * inv).origin, 1e-4f));
    EXPECT_TRUE(near(Vector3::ZERO, (inv * affine).origin, 1e-4f));
}

TEST_F(TransformTest, InverseMatchesAffineInverseForARotation) {
    // With an orthonormal basis the transpose equals the inverse, so both methods must agree on
    // basis and origin.
    EXPECT_TRUE(near(rigid.affine_inverse().basis, rigid.inverse().basis));
    EXPECT_TRUE(near(rigid.affine_inverse().origin, rigid.inverse().origin));
    EXPECT_TRUE(near(point, rigid.inverse().xform(rigid.xform(point))));
}

TEST_F(TransformTest, TranslatedMovesAlongItsOwnAxes) {
    // The basis turns local X into world -Z.
    const Transform moved = rigid.translated(Vector3(2, 0, 0));
    EXPECT_EQ(rigid.basis, moved.basis);
    // The offset (2, 0, 0) is turned into (0, 0, -2) before being added to (1, 2, 3); added
    // unturned it would give (3, 2, 3).
    EXPECT_TRUE(near(Vector3(1, 2, 1), moved.origin));
}

}  // namespace
