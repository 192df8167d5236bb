// The call wrapper's conversion of the engine's 64-bit integer to a 32-bit
// int parameter: values beyond the 32-bit range stop at its ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Godot.hpp"

namespace {

// A stand-in engine whose variants hold a bare int64_t.
int64_t variant_as_int(const godot_variant *v) {
    int64_t value;
    std::memcpy(&value, v->opaque, sizeof(value));
    return value;
}

int converted(int64_t engine_value) {
    gdn_core_api fake{};
    fake.godot_variant_as_int = &variant_as_int;
    const gdn_core_api *real = godot::internal::api.core;
    godot::internal::api.core = &fake;
    godot_variant v{};
    std::memcpy(v.opaque, &engine_value, sizeof(engine_value));
    const int got = godot::internal::ArgCast<int>(&v).value;
    godot::internal::api.core = real;
    return got;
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

}  // namespace
