/*
 * Binds the engine's Camera so native code can select and query the current camera.
 */
#pragma once

#include "Spatial.hpp"

namespace godot {

class Camera : public Spatial {
    GODOT_ENGINE_CLASS(Camera, Spatial)

    GODOT_METHOD(void, set_current, bool)
    GODOT_METHOD(bool, is_current)
};

}  // namespace godot
