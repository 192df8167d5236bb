#pragma once

#include "CollisionObject.hpp"

namespace godot {

class RigidBody : public PhysicsBody {
    GODOT_ENGINE_CLASS(RigidBody, PhysicsBody)

    GODOT_METHOD(Vector3, get_linear_velocity)
    GODOT_METHOD(void, set_linear_velocity, const Vector3 &)
    GODOT_METHOD(void, apply_central_impulse, const Vector3 &)
};

}  // namespace godot
