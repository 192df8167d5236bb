/*
 * Wraps the engine's C variant in a C++ value type by sending construction, copying, conversion
 * and comparison through the `core()` function table. Constructors build the C value in place from
 * a C++ value, the conversion operators read it back out, and the destructor releases it. Maths
 * types cross the boundary by their bytes, while strings, paths and containers cross by handle and
 * come back through `adopt`. Between construction and destruction `_godot_variant` must hold a
 * live value, and the copy, move and adopt code is ordered around that rule.
 */
#include "Variant.hpp"
#include <cstring>

#include <utility>

#include "Array.hpp"
#include "Dictionary.hpp"
#include "GodotApi.hpp"
#include "NodePath.hpp"
#include "Object.hpp"

namespace godot {

using internal::core;

namespace {
// Copies bytes instead of casting the reference, so the result doesn't depend on the C struct
// being aliased as a `T`. Only the sizes are checked at compile time; the order of the fields must
// match as well.
template <typename T, typename C>
T from_c(const C &c) {
    static_assert(sizeof(T) == sizeof(C), "maths value layouts match");
    T t;
    std::memcpy(static_cast<void *>(&t), &c, sizeof(T));
    return t;
}
// Makes no copy: the pointer is valid only as long as `t`, which suffices for a C call that reads
// it at once.
template <typename C, typename T>
const C *to_c(const T &t) {
    static_assert(sizeof(T) == sizeof(C), "maths value layouts match");
    return reinterpret_cast<const C *>(&t);
}
}  // namespace

Variant::Variant() { core().godot_variant_new_nil(&_godot_variant); }
Variant::Variant(const Variant &other) { core().godot_variant_new_copy(&_godot_variant, &other._godot_variant); }
// Delegates to the nil constructor first, so the swap leaves `other` holding a nil that its
// destructor can release.
Variant::Variant(Variant &&other) noexcept : Variant() { std::swap(_godot_variant, other._godot_variant); }

Variant &Variant::operator=(const Variant &other) {
    // Without this test, self-assignment would destroy the value and then copy from it.
    if (this != &other) {
        core().godot_variant_destroy(&_godot_variant);
        core().godot_variant_new_copy(&_godot_variant, &other._godot_variant);
    }
    return *this;
}

// The old value moves into `other` and is released when that is destroyed or reassigned, not here.
Variant &Variant::operator=(Variant &&other) noexcept {
    std::swap(_godot_variant, other._godot_variant);
    return *this;
}

Variant::~Variant() { core().godot_variant_destroy(&_godot_variant); }

Variant::Variant(bool b) { core().godot_variant_new_bool(&_godot_variant, b); }
Variant::Variant(int64_t i) { core().godot_variant_new_int(&_godot_variant, i); }
Variant::Variant(double d) { core().godot_variant_new_real(&_godot_variant, d); }
Variant::Variant(const char *s) : Variant(String(s)) {}
Variant::Variant(const String &s) { core().godot_variant_new_string(&_godot_variant, s.handle()); }
Variant::Variant(const Vector2 &v) { core().godot_variant_new_vector2(&_godot_variant, to_c<godot_vector2>(v)); }
Variant::Variant(const Vector3 &v) { core().godot_variant_new_vector3(&_godot_variant, to_c<godot_vector3>(v)); }
Variant::Variant(const Basis &b) { core().godot_variant_new_basis(&_godot_variant, to_c<godot_basis>(b)); }
Variant::Variant(const Transform &t) {
    core().godot_variant_new_transform(&_godot_variant, to_c<godot_transform>(t));
}
Variant::Variant(const NodePath &p) { core().godot_variant_new_node_path(&_godot_variant, p.handle()); }
Variant::Variant(const Dictionary &d) { core().godot_variant_new_dictionary(&_godot_variant, d.handle()); }
Variant::Variant(const Array &a) { core().godot_variant_new_array(&_godot_variant, a.handle()); }

// A null pointer becomes nil, since `_owner` can't be read through it; otherwise the engine's own
// object is stored, not the C++ wrapper.
Variant::Variant(const Object *o) {
    if (o == nullptr) {
        core().godot_variant_new_nil(&_godot_variant);
    } else {
        core().godot_variant_new_object(&_godot_variant, o->_owner);
    }
}

// Takes over `v` without copying it, so the caller must not destroy `v` afterwards. The nil made
// by the constructor is destroyed before being overwritten.
Variant Variant::adopt(godot_variant v) {
    Variant result;
    core().godot_variant_destroy(&result._godot_variant);
    result._godot_variant = v;
    return result;
}

Variant::Type Variant::get_type() const { return Type(core().godot_variant_get_type(&_godot_variant)); }
const char *Variant::type_name(Type type) {
    // Indexed by the numeric value of `Type`, so the order must follow the enum. With 27 names, 26
    // gives "PoolColorArray", while 27 or -1 gives the fallback text.
    static const char *const names[] = {
        "null",          "bool",          "int",           "float",           "String",
        "Vector2",       "Rect2",         "Vector3",       "Transform2D",     "Plane",
        "Quat",          "AABB",          "Basis",         "Transform",       "Color",
        "NodePath",      "RID",           "Object",        "Dictionary",      "Array",
        "PoolByteArray", "PoolIntArray",  "PoolRealArray", "PoolStringArray", "PoolVector2Array",
        "PoolVector3Array", "PoolColorArray",
    };
    const int index = int(type);
    return index >= 0 && index < int(sizeof(names) / sizeof(names[0])) ? names[index] : "value of an unknown type";
}

bool Variant::booleanize() const { return core().godot_variant_booleanize(&_godot_variant); }

Variant::operator bool() const { return booleanize(); }
// Through the 64-bit reading, so that a real and an integer narrow by the one rule.
Variant::operator int() const { return saturate_to_int32(int64_t(*this)); }
Variant::operator int64_t() const {
    // Reals take their own path because a plain C++ cast of an out-of-range double to an integer
    // is undefined.
    if (get_type() == REAL) {
        return saturate_real_to_int64(core().godot_variant_as_real(&_godot_variant));
    }
    return core().godot_variant_as_int(&_godot_variant);
}
// Narrowing from double rounds: 16777217 comes out as 16777216.
Variant::operator float() const { return float(core().godot_variant_as_real(&_godot_variant)); }
Variant::operator double() const { return core().godot_variant_as_real(&_godot_variant); }
Variant::operator String() const { return String::adopt(core().godot_variant_as_string(&_godot_variant)); }
Variant::operator Vector2() const { return from_c<Vector2>(core().godot_variant_as_vector2(&_godot_variant)); }
Variant::operator Vector3() const { return from_c<Vector3>(core().godot_variant_as_vector3(&_godot_variant)); }
Variant::operator Basis() const { return from_c<Basis>(core().godot_variant_as_basis(&_godot_variant)); }
Variant::operator Transform() const {
    return from_c<Transform>(core().godot_variant_as_transform(&_godot_variant));
}
Variant::operator NodePath() const { return NodePath::adopt(core().godot_variant_as_node_path(&_godot_variant)); }
Variant::operator Dictionary() const {
    return Dictionary::adopt(core().godot_variant_as_dictionary(&_godot_variant));
}
Variant::operator Array() const { return Array::adopt(core().godot_variant_as_array(&_godot_variant)); }

// The variant holds the engine's object, so its C++ wrapper has to be looked up again here.
Variant::operator Object *() const {
    return internal::wrapper_of<Object>(core().godot_variant_as_object(&_godot_variant));
}

bool Variant::operator==(const Variant &other) const {
    return core().godot_variant_operator_equal(&_godot_variant, &other._godot_variant);
}

}  // namespace godot
