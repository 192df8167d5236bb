/*
 * Adds the resource path to the counted Reference base.
 */
#pragma once

#include "Reference.hpp"

namespace godot {

class Resource : public Reference {
    GODOT_ENGINE_CLASS(Resource, Reference)

    GODOT_METHOD(String, get_path)
};

}  // namespace godot
