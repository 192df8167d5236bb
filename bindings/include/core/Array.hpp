// The engine's array of variants, shared by reference like the engine's own.
#pragma once

#include "Variant.hpp"

namespace godot {

class alignas(8) Array {
    godot_array _godot_array;

public:
    Array();
    Array(const Array &other);
    Array &operator=(const Array &other);
    ~Array();

    static Array adopt(godot_array a);

    // The comma fold appends from left to right, so make(a, b) puts a at index 0 and b at index 1.
    template <typename... Args>
    static Array make(const Args &...args) {
        Array a;
        (a.append(Variant(args)), ...);
        return a;
    }

    void append(const Variant &v);
    int size() const;
    bool empty() const { return size() == 0; }
    Variant &operator[](int idx);
    const Variant &operator[](int idx) const;

    const godot_array *handle() const { return &_godot_array; }
    godot_array *handle() { return &_godot_array; }
};

// PtrArg and PtrRet give the engine the address of the Array itself as a godot_array, so a second
// member would break that layout.
static_assert(sizeof(Array) == sizeof(godot_array), "Array is one engine handle");

}  // namespace godot
