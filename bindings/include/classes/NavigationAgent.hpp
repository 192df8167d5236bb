/*
 * Lets NavigationAgent nodes be cast to by type, with Node's calls alone.
 */
#pragma once

#include "Node.hpp"

namespace godot {

class NavigationAgent : public Node {
    GODOT_ENGINE_CLASS(NavigationAgent, Node)
};

}  // namespace godot
