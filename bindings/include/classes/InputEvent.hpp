/*
 * Gives input events a wrapper type to cast to and derive from.
 */
#pragma once

#include "Resource.hpp"

namespace godot {

class InputEvent : public Resource {
    GODOT_ENGINE_CLASS(InputEvent, Resource)
};

}  // namespace godot
