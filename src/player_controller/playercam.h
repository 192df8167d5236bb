#ifndef PLAYERCAM_H
#define PLAYERCAM_H

#include <ClippedCamera.hpp>
#include <CollisionObject.hpp>
#include <Engine.hpp>
#include <Godot.hpp>
#include <Input.hpp>
#include <InputEventMouseMotion.hpp>
#include <RigidBody.hpp>
#include <Spatial.hpp>
#include <SpringArm.hpp>

namespace godot {

// The player's view. `attach` hangs it under a node in a camera mode; the
// captured mouse then turns the nodes of that mode.
class PlayerCam : public ClippedCamera {
    GODOT_CLASS(PlayerCam, ClippedCamera)

private:
    String mode;
    ObjectHandle<Spatial> head;
    ObjectHandle<Spatial> neck;
    ObjectHandle<RigidBody> player;
    ObjectHandle<SpringArm> arm;
    Vector2 mouse_axis;
    float mouse_sensitivity;

    // Where an attach earlier in this frame will put the camera once its
    // deferred move runs: a second attach must move it on from there.
    ObjectHandle<Node> pending_parent;
    int64_t pending_frame = -1;

    Spatial *live_head();
    Spatial *live_neck();
    template <typename T>
    T *find_mode_node(Node *new_parent, const char *name);

public:
    static void _register_methods();

    PlayerCam();
    ~PlayerCam();

    void _init();
    void _ready();
    void _input(Ref<InputEvent> event);
    void attach(Node *new_parent, String c_mode, String extra_path);

    // Where the camera will hang once the moves that attach queued in this
    // frame have run: its parent now when none is pending.
    Node *parent_after_pending_move();

    void mouse_firstperson();
    void mouse_thirdperson();
    void mouse_arm();
    void mouse_freecam();
};

}  // namespace godot

#endif
