// The engine's tagged value, as it crosses every call by name and remote call.
#pragma once

#include <cmath>
#include <cstdint>

#include "Basis.hpp"
#include "String.hpp"
#include "Transform.hpp"
#include "Vector2.hpp"
#include "Vector3.hpp"

namespace godot {

// Declares the C++ face of the engine's 24-byte tagged value: constructors pack C++ values into
// it, get_type() tells which kind it holds, conversion operators take values back out, and
// handle() lends the raw block to engine calls. Array, Dictionary and NodePath are only named
// here, so code that converts to them by value needs their full definitions.
class Array;
class Dictionary;
class NodePath;
class Object;

class alignas(8) Variant {
    godot_variant _godot_variant;

public:
    enum Type {
        NIL = 0,
        BOOL = 1,
        INT = 2,
        REAL = 3,
        STRING = 4,
        VECTOR2 = 5,
        RECT2 = 6,
        VECTOR3 = 7,
        TRANSFORM2D = 8,
        PLANE = 9,
        QUAT = 10,
        RECT3 = 11,
        BASIS = 12,
        TRANSFORM = 13,
        COLOR = 14,
        NODE_PATH = 15,
        _RID = 16,
        OBJECT = 17,
        DICTIONARY = 18,
        ARRAY = 19,
        POOL_BYTE_ARRAY = 20,
        POOL_INT_ARRAY = 21,
        POOL_REAL_ARRAY = 22,
        POOL_STRING_ARRAY = 23,
        POOL_VECTOR2_ARRAY = 24,
        POOL_VECTOR3_ARRAY = 25,
        POOL_COLOR_ARRAY = 26,
    };

    Variant();
    Variant(const Variant &other);
    Variant(Variant &&other) noexcept;
    Variant &operator=(const Variant &other);
    Variant &operator=(Variant &&other) noexcept;
    ~Variant();

    Variant(bool b);
    Variant(int i) : Variant(int64_t(i)) {}
    Variant(unsigned int i) : Variant(int64_t(i)) {}
    Variant(int64_t i);
    Variant(float f) : Variant(double(f)) {}
    Variant(double d);
    Variant(const char *s);
    Variant(const String &s);
    Variant(const Vector2 &v);
    Variant(const Vector3 &v);
    Variant(const Basis &b);
    Variant(const Transform &t);
    Variant(const NodePath &p);
    Variant(const Dictionary &d);
    Variant(const Array &a);
    // An object value holding the engine object behind the wrapper; nil for null.
    Variant(const Object *o);

    static Variant adopt(godot_variant v);

    Type get_type() const;
    // The type's name as scripts write it ("Array", "PoolByteArray", ...).
    static const char *type_name(Type type);
    // An Array, a Dictionary or a pool array: the engine's text of one takes
    // time that grows faster than its size.
    static bool is_collection(Type type) { return type == DICTIONARY || type >= ARRAY; }
    bool booleanize() const;

    operator bool() const;
    // Both integer conversions saturate (see saturate_to_int32); a NaN gives 0.
    operator int() const;
    operator int64_t() const;
    operator float() const;
    operator double() const;
    operator String() const;
    operator Vector2() const;
    operator Vector3() const;
    operator Basis() const;
    operator Transform() const;
    operator NodePath() const;
    operator Dictionary() const;
    operator Array() const;
    // The wrapper of the object that the value holds, or null.
    operator Object *() const;

    bool operator==(const Variant &other) const;
    bool operator!=(const Variant &other) const { return !(*this == other); }

    const godot_variant *handle() const { return &_godot_variant; }
    godot_variant *handle() { return &_godot_variant; }
};

static_assert(sizeof(Variant) == sizeof(godot_variant), "Variant is the engine's value");

// The one narrowing rule for integers: a value beyond the 32-bit range stops
// at its ends. Keeping the low bits would turn a huge damage into a heal.
constexpr int saturate_to_int32(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : int(v));
}
// A real saturates from its own value (the engine's integer of an infinity or
// of 1e19 is INT64_MIN); the fraction is cut toward zero, as the engine does.
// The caller decides about a NaN, which has no integer value: here it gives 0.
inline int64_t saturate_real_to_int64(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    // 2^63 is the first double beyond INT64_MAX.
    return v < -9223372036854775808.0 ? INT64_MIN : (v >= 9223372036854775808.0 ? INT64_MAX : int64_t(v));
}

}  // namespace godot
