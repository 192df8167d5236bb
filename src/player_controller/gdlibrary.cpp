// The library's three entry points: the engine loads it, asks it for its
// script classes, and unloads it.
#include <Godot.hpp>

#include "playercam.h"
#include "playercontroller.h"

extern "C" GDN_EXPORT void godot_gdnative_init(godot_gdnative_init_options *o) { godot::Godot::gdnative_init(o); }

extern "C" GDN_EXPORT void godot_gdnative_terminate(godot_gdnative_terminate_options *o) {
    godot::Godot::gdnative_terminate(o);
}

extern "C" GDN_EXPORT void godot_nativescript_init(void *handle) {
    godot::Godot::nativescript_init(handle);
    godot::register_class<godot::PlayerCam>();
    godot::register_class<godot::PlayerController>();
}
