#pragma once

#include "Object.hpp"

namespace godot {

// The engine exposes its main-loop counters to scripts as the class "_Engine"
// behind the singleton "Engine".
class Engine : public Object {
    GODOT_ENGINE_CLASS_NAMED(Engine, Object, "_Engine")
    GODOT_SINGLETON(Engine, "Engine")

    GODOT_METHOD(int64_t, get_idle_frames)
};

}  // namespace godot
