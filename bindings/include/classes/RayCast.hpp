/*
 * Binds ray hit queries; the collider arrives as a plain Object to cast.
 */
#pragma once

#include "Spatial.hpp"

namespace godot {

class RayCast : public Spatial {
    GODOT_ENGINE_CLASS(RayCast, Spatial)

    GODOT_METHOD(bool, is_colliding)
    GODOT_METHOD(Object *, get_collider)
};

}  // namespace godot
