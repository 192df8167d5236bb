#pragma once

#include "Object.hpp"

namespace godot {

class PhysicsDirectBodyState : public Object {
    GODOT_ENGINE_CLASS(PhysicsDirectBodyState, Object)

    GODOT_METHOD(Vector3, get_linear_velocity)
};

}  // namespace godot
