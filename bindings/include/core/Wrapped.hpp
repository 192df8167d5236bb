// The header that every wrapper and every script class object starts with, and
// the way from an engine object to its wrapper.
#pragma once

#include <cstddef>

#include "GodotApi.hpp"

namespace godot {

class _Wrapped {
public:
    godot_object *_owner = nullptr;  // the engine object this wraps; never owned
    size_t _type_tag = 0;
};

namespace internal {

// The engine keeps one wrapper per object and language; it asks our binding
// callbacks to make it the first time (see Godot.cpp).
inline _Wrapped *wrapper_of_raw(godot_object *o) {
    if (o == nullptr) {
        return nullptr;
    }
    return static_cast<_Wrapped *>(
        api.nativescript_1_1->godot_nativescript_get_instance_binding_data(api.language_index, o));
}

// Every engine wrapper has the header alone as its layout, so a wrapper made
// for one engine class serves as the wrapper of any class the object has.
template <typename T>
T *wrapper_of(godot_object *o) {
    return static_cast<T *>(wrapper_of_raw(o));
}

}  // namespace internal
}  // namespace godot
