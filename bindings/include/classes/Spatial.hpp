/*
 * Binds a 3D node's transforms, rotation and visibility, and lets native code make new nodes with
 * _new(). The rotate calls take radians, while the rotation_degrees pair works in degrees.
 */
#pragma once

#include "Node.hpp"

namespace godot {

class Spatial : public Node {
    GODOT_ENGINE_CLASS(Spatial, Node)
    GODOT_CONSTRUCTIBLE(Spatial)

    GODOT_METHOD(Transform, get_transform)
    GODOT_METHOD(void, set_transform, const Transform &)
    GODOT_METHOD(Transform, get_global_transform)
    GODOT_METHOD(void, set_global_transform, const Transform &)
    GODOT_METHOD(Vector3, get_rotation_degrees)
    GODOT_METHOD(void, set_rotation_degrees, const Vector3 &)
    GODOT_METHOD(void, rotate_x, real_t)
    GODOT_METHOD(void, rotate_y, real_t)
    GODOT_METHOD(bool, is_visible)
    GODOT_METHOD(void, set_visible, bool)
};

}  // namespace godot
