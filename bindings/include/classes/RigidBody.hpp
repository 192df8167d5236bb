/*
 * Binds a rigid body's calls for velocity, impulses, forces, mass, friction and gravity scale. The
 * real_t values are floats here but cross to the engine as doubles, converted by PtrArg and
 * PtrRet.
 */
#pragma once

#include "CollisionObject.hpp"

namespace godot {

class RigidBody : public PhysicsBody {
    GODOT_ENGINE_CLASS(RigidBody, PhysicsBody)

    GODOT_METHOD(Vector3, get_linear_velocity)
    GODOT_METHOD(void, set_linear_velocity, const Vector3 &)
    GODOT_METHOD(Vector3, get_angular_velocity)
    GODOT_METHOD(void, apply_central_impulse, const Vector3 &)
    GODOT_METHOD(void, add_central_force, const Vector3 &)
    GODOT_METHOD(real_t, get_mass)
    GODOT_METHOD(real_t, get_weight)
    GODOT_METHOD(void, set_friction, real_t)
    GODOT_METHOD(real_t, get_friction)
    GODOT_METHOD(void, set_gravity_scale, real_t)
    GODOT_METHOD(real_t, get_gravity_scale)
};

}  // namespace godot
