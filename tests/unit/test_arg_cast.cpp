// The call wrapper's conversion of the engine's 64-bit integer or real to a
// 32-bit int parameter: values beyond the 32-bit range stop at its ends, and
// a NaN is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Godot.hpp"

namespace {

// A stand-in engine whose variants hold a type, then a bare int64_t or double.
struct FakeVariant {
    godot_variant_type type;
    union {
        int64_t i;
        double r;
    };
};
static_assert(sizeof(FakeVariant) <= sizeof(godot_variant), "a fake value fits an engine value");

const FakeVariant &fake_of(const godot_variant *v) { return *reinterpret_cast<const FakeVariant *>(v->opaque); }
godot_variant_type variant_get_type(const godot_variant *v) { return fake_of(v).type; }
int64_t variant_as_int(const godot_variant *v) { return fake_of(v).i; }
double variant_as_real(const godot_variant *v) { return fake_of(v).r; }

// Runs `f` with the stand-in engine's value of `fake`.
template <typename F>
auto with_fake_engine(const FakeVariant &fake, F f) {
    gdn_core_api table{};
    table.godot_variant_get_type = &variant_get_type;
    table.godot_variant_as_int = &variant_as_int;
    table.godot_variant_as_real = &variant_as_real;
    const gdn_core_api *real = godot::internal::api.core;
    godot::internal::api.core = &table;
    alignas(8) godot_variant v{};
    std::memcpy(v.opaque, &fake, sizeof(fake));
    const auto got = f(&v);
    godot::internal::api.core = real;
    return got;
}

int converted(int64_t engine_value) {
    FakeVariant fake{GODOT_VARIANT_TYPE_INT, {}};
    fake.i = engine_value;
    return with_fake_engine(fake, [](const godot_variant *v) { return godot::internal::ArgCast<int>(v).value; });
}

FakeVariant real_value(double r) {
    FakeVariant fake{GODOT_VARIANT_TYPE_REAL, {}};
    fake.r = r;
    return fake;
}

int converted_real(double engine_value) {
    return with_fake_engine(real_value(engine_value),
                            [](const godot_variant *v) { return godot::internal::ArgCast<int>(v).value; });
}

bool refused_real(double engine_value) {
    return with_fake_engine(real_value(engine_value), [](const godot_variant *v) {
        return godot::internal::ArgCast<int>::refuses(v, nullptr) != nullptr;
    });
}

TEST(ArgCastInt, SaturatesAtThe32BitEnds) {
    struct {
        int64_t engine_value;
        int expected;
    } cases[] = {
        {0, 0},
        {-20, -20},
        {INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
        {int64_t(INT32_MAX) + 1, INT32_MAX},
        {int64_t(INT32_MIN) - 1, INT32_MIN},
        {(int64_t(1) << 32) + 5, INT32_MAX},
        {-(int64_t(1) << 32), INT32_MIN},
        {INT64_MAX, INT32_MAX},
        {INT64_MIN, INT32_MIN},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(converted(c.engine_value), c.expected) << "engine value " << c.engine_value;
    }
}

// The engine's integer of an infinity or of 1e19 is INT64_MIN, which would
// turn a huge damage into a full heal: a real saturates from its own value.
TEST(ArgCastInt, ARealSaturatesFromItsOwnValue) {
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        double engine_value;
        int expected;
    } cases[] = {
        {0.0, 0},          {2.9, 2},          {-2.9, -2},          {2147483647.0, INT32_MAX}, {2147483648.5, INT32_MAX},
        {1e19, INT32_MAX}, {1e300, INT32_MAX}, {inf, INT32_MAX},   {-2147483648.0, INT32_MIN}, {-1e19, INT32_MIN},
        {-1e300, INT32_MIN}, {-inf, INT32_MIN},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(converted_real(c.engine_value), c.expected) << "engine value " << c.engine_value;
        EXPECT_FALSE(refused_real(c.engine_value)) << "engine value " << c.engine_value;
    }
}

TEST(ArgCastInt, ANaNIsRefused) { EXPECT_TRUE(refused_real(std::nan(""))); }

TEST(ArgCastInt, AnIntegerIsNeverRefused) {
    FakeVariant fake{GODOT_VARIANT_TYPE_INT, {}};
    fake.i = INT64_MIN;
    EXPECT_FALSE(with_fake_engine(fake, [](const godot_variant *v) {
        return godot::internal::ArgCast<int>::refuses(v, nullptr) != nullptr;
    }));
}

}  // namespace
