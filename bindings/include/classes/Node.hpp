#pragma once

#include "Object.hpp"

namespace godot {

class SceneTree;

class Node : public Object {
    GODOT_ENGINE_CLASS(Node, Object)

    GODOT_METHOD(Node *, get_parent)
    GODOT_METHOD(Node *, get_node, const NodePath &)
    GODOT_METHOD(Node *, get_node_or_null, const NodePath &)
    GODOT_METHOD(Node *, find_node, const String &, bool, bool)
    GODOT_METHOD(void, add_child, Node *, bool)
    GODOT_METHOD(void, remove_child, Node *)
    GODOT_METHOD(int64_t, get_child_count)
    GODOT_METHOD(Node *, get_child, int64_t)
    GODOT_METHOD(SceneTree *, get_tree)
    GODOT_METHOD(bool, is_inside_tree)
    GODOT_METHOD(bool, is_a_parent_of, Node *)
    GODOT_METHOD(void, queue_free)
    GODOT_METHOD(String, get_name)
    GODOT_METHOD(void, set_name, const String &)
    GODOT_METHOD(NodePath, get_path)
    GODOT_METHOD(bool, is_network_master)
    GODOT_METHOD(int64_t, get_network_master)
    GODOT_METHOD(void, set_network_master, int64_t, bool)

private:
    inline static internal::VarargMethodBind ___mb_rpc{"Node", "rpc"};
    inline static internal::VarargMethodBind ___mb_rpc_id{"Node", "rpc_id"};

public:
    // Typed look-up: the node at `path` when it is a `T` or derives from one,
    // null otherwise (a missing node is no engine error here).
    template <typename T>
    T *get_node(const NodePath &path) const {
        return Object::cast_to<T>(get_node_or_null(path));
    }

    // Remote calls by name with the elements of `args` as the arguments.
    void rpc(const String &method, const Array &args = Array()) const;
    void rpc_id(int64_t peer_id, const String &method, const Array &args = Array()) const;
};

// A node as an error line names it: its path inside the tree, its name outside
// (asking the engine for the path of a node outside the tree is an error itself).
String describe_node(const Node *node);

}  // namespace godot
