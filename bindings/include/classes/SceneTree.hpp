/*
 * Binds the scene tree's root viewport and its multiplayer identity queries, with MainLoop
 * declared as the base link that SceneTree needs.
 */
#pragma once

#include "Viewport.hpp"

namespace godot {

class MainLoop : public Object {
    GODOT_ENGINE_CLASS(MainLoop, Object)
};

class SceneTree : public MainLoop {
    GODOT_ENGINE_CLASS(SceneTree, MainLoop)

    GODOT_METHOD(Viewport *, get_root)
    GODOT_METHOD(int64_t, get_rpc_sender_id)
    GODOT_METHOD(int64_t, get_network_unique_id)
    GODOT_METHOD(bool, is_network_server)
    GODOT_METHOD(bool, has_network_peer)
};

}  // namespace godot
