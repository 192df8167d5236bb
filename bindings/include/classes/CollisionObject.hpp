/*
 * Supplies the method-free links that let casts and inheritance reach physics bodies.
 */
#pragma once

#include "Spatial.hpp"

namespace godot {

class CollisionObject : public Spatial {
    GODOT_ENGINE_CLASS(CollisionObject, Spatial)
};

class PhysicsBody : public CollisionObject {
    GODOT_ENGINE_CLASS(PhysicsBody, CollisionObject)
};

}  // namespace godot
