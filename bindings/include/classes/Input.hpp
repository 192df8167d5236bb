/*
 * Reaches the engine's Input singleton for mouse mode and action queries, through get_singleton().
 */
#pragma once

#include "Object.hpp"

namespace godot {

class Input : public Object {
    GODOT_ENGINE_CLASS(Input, Object)
    GODOT_SINGLETON(Input, "Input")

    enum MouseMode {
        // These numbers cross to the engine as int64_t, so they must equal its own.
        MOUSE_MODE_VISIBLE = 0,
        MOUSE_MODE_HIDDEN = 1,
        MOUSE_MODE_CAPTURED = 2,
        MOUSE_MODE_CONFINED = 3,
    };

    GODOT_METHOD(void, set_mouse_mode, int64_t)
    GODOT_METHOD(int64_t, get_mouse_mode)
    GODOT_METHOD(bool, is_action_just_pressed, const String &, bool)
    GODOT_METHOD(real_t, get_action_strength, const String &, bool)
};

}  // namespace godot
