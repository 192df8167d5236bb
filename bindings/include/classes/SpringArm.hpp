/*
 * Makes SpringArm a type to cast to, with Spatial's calls alone.
 */
#pragma once

#include "Spatial.hpp"

namespace godot {

class SpringArm : public Spatial {
    GODOT_ENGINE_CLASS(SpringArm, Spatial)
};

}  // namespace godot
