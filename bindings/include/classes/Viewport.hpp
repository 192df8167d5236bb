/*
 * Gives the scene tree's root its type, with Node's calls alone.
 */
#pragma once

#include "Node.hpp"

namespace godot {

class Viewport : public Node {
    GODOT_ENGINE_CLASS(Viewport, Node)
};

}  // namespace godot
