/*
 * Extends the Camera wrapper with the call that adds a collision exception.
 */
#pragma once

#include "Camera.hpp"

namespace godot {

class ClippedCamera : public Camera {
    GODOT_ENGINE_CLASS(ClippedCamera, Camera)

    GODOT_METHOD(void, add_exception, const Object *)
};

}  // namespace godot
