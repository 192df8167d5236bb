/*
 * Rebuilds the engine's inheritance chain from InputEvent down to mouse motion, whose relative
 * movement is the one value read here.
 */
#pragma once

#include "InputEvent.hpp"

namespace godot {

class InputEventWithModifiers : public InputEvent {
    GODOT_ENGINE_CLASS(InputEventWithModifiers, InputEvent)
};

class InputEventMouse : public InputEventWithModifiers {
    GODOT_ENGINE_CLASS(InputEventMouse, InputEventWithModifiers)
};

class InputEventMouseMotion : public InputEventMouse {
    GODOT_ENGINE_CLASS(InputEventMouseMotion, InputEventMouse)

    GODOT_METHOD(Vector2, get_relative)
};

}  // namespace godot
