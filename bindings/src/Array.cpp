/*
 * Owns one engine array handle for each Array and forwards the work to the engine's core function
 * table, which must therefore be in place before the first Array is constructed.
 */
#include "Array.hpp"

#include "GodotApi.hpp"

namespace godot {

using internal::core;

Array::Array() { core().godot_array_new(&_godot_array); }
Array::Array(const Array &other) { core().godot_array_new_copy(&_godot_array, &other._godot_array); }

Array &Array::operator=(const Array &other) {
    if (this != &other) {
        core().godot_array_destroy(&_godot_array);
        core().godot_array_new_copy(&_godot_array, &other._godot_array);
    }
    return *this;
}

Array::~Array() { core().godot_array_destroy(&_godot_array); }

// Takes over the handle without copying it. The constructor has already made an empty array in
// `result`, which is destroyed first because overwriting its handle would leak it.
Array Array::adopt(godot_array a) {
    Array result;
    core().godot_array_destroy(&result._godot_array);
    result._godot_array = a;
    return result;
}

void Array::append(const Variant &v) { core().godot_array_append(&_godot_array, v.handle()); }
int Array::size() const { return core().godot_array_size(&_godot_array); }

Variant &Array::operator[](int idx) {
    return *reinterpret_cast<Variant *>(core().godot_array_operator_index(&_godot_array, idx));
}

const Variant &Array::operator[](int idx) const {
    return *reinterpret_cast<const Variant *>(core().godot_array_operator_index_const(&_godot_array, idx));
}

}  // namespace godot
