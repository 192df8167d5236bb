/*
 * Reads a body's velocity and contacts; contact indices start at zero and stay below
 * get_contact_count().
 */
#pragma once

#include "Object.hpp"

namespace godot {

class PhysicsDirectBodyState : public Object {
    GODOT_ENGINE_CLASS(PhysicsDirectBodyState, Object)

    GODOT_METHOD(Vector3, get_linear_velocity)
    GODOT_METHOD(int64_t, get_contact_count)
    GODOT_METHOD(Vector3, get_contact_local_normal, int64_t)
};

}  // namespace godot
