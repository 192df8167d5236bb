// The engine's node path.
#pragma once

#include "String.hpp"

namespace godot {

// Holds one engine node path handle by value, converts it from and to String, and lends its
// address through handle() for engine calls; alignas(8) gives the pointer alignment that the
// byte-array struct lacks.
class alignas(8) NodePath {
    godot_node_path _node_path;

public:
    NodePath();
    NodePath(const String &from);
    NodePath(const char *from);
    NodePath(const NodePath &other);
    NodePath &operator=(const NodePath &other);
    ~NodePath();

    static NodePath adopt(godot_node_path p);

    bool is_empty() const;
    operator String() const;

    const godot_node_path *handle() const { return &_node_path; }
    godot_node_path *handle() { return &_node_path; }
};

static_assert(sizeof(NodePath) == sizeof(godot_node_path), "NodePath is one engine handle");

}  // namespace godot
