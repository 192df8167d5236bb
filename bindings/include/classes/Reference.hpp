/*
 * Exposes the engine's reference count, raised by reference() and lowered by unreference().
 */
#pragma once

#include "Object.hpp"

namespace godot {

class Reference : public Object {
    GODOT_ENGINE_CLASS(Reference, Object)

    GODOT_METHOD(bool, reference)
    GODOT_METHOD(bool, unreference)
};

}  // namespace godot
