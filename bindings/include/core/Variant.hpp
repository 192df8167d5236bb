// The engine's tagged value, as it crosses every call by name and remote call.
#pragma once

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
    // The numbers must equal the engine's tags; those that godot_variant_type also lists agree
    // with it, such as TRANSFORM = 13.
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
    };

    Variant();
    Variant(const Variant &other);
    Variant(Variant &&other) noexcept;
    Variant &operator=(const Variant &other);
    Variant &operator=(Variant &&other) noexcept;
    ~Variant();

    Variant(bool b);
    // An exact match for int is needed: its conversions to bool, int64_t and double rank equally,
    // so the call would be ambiguous.
    Variant(int i) : Variant(int64_t(i)) {}
    Variant(unsigned int i) : Variant(int64_t(i)) {}
    Variant(int64_t i);
    Variant(float f) : Variant(double(f)) {}
    Variant(double d);
    // A text literal picks this overload; without it the pointer would turn into a bool, a
    // standard conversion that beats the user-defined one through String.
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
    bool booleanize() const;

    operator bool() const;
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

}  // namespace godot
