/*
 * Binds scene instancing; the new root arrives as a Node for callers to cast.
 */
#pragma once

#include "Node.hpp"
#include "Resource.hpp"

namespace godot {

class PackedScene : public Resource {
    GODOT_ENGINE_CLASS(PackedScene, Resource)

    GODOT_METHOD(Node *, instance, int64_t)
};

}  // namespace godot
