/*
 * Owns one engine node path handle for each NodePath, built from a String, duplicated by the
 * engine on copy and released by the destructor.
 */
#include "NodePath.hpp"

#include "GodotApi.hpp"

namespace godot {

using internal::core;

NodePath::NodePath() : NodePath(String()) {}
NodePath::NodePath(const String &from) { core().godot_node_path_new(&_node_path, from.handle()); }
NodePath::NodePath(const char *from) : NodePath(String(from)) {}
NodePath::NodePath(const NodePath &other) { core().godot_node_path_new_copy(&_node_path, &other._node_path); }

NodePath &NodePath::operator=(const NodePath &other) {
    if (this != &other) {
        core().godot_node_path_destroy(&_node_path);
        core().godot_node_path_new_copy(&_node_path, &other._node_path);
    }
    return *this;
}

NodePath::~NodePath() { core().godot_node_path_destroy(&_node_path); }

// The default constructor has already created an empty path in `result`; it is destroyed before
// `p` replaces it, as its handle would otherwise leak. `result` then owns `p`.
NodePath NodePath::adopt(godot_node_path p) {
    NodePath result;
    core().godot_node_path_destroy(&result._node_path);
    result._node_path = p;
    return result;
}

bool NodePath::is_empty() const { return core().godot_node_path_is_empty(&_node_path); }

NodePath::operator String() const { return String::adopt(core().godot_node_path_as_string(&_node_path)); }

}  // namespace godot
