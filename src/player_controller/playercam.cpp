#include "playercam.h"

using namespace godot;

void PlayerCam::_register_methods() {
    register_method("_ready", &PlayerCam::_ready);
    register_method("_input", &PlayerCam::_input);
    register_method("attach", &PlayerCam::attach);
    register_method("mouse_firstperson", &PlayerCam::mouse_firstperson);
    register_method("mouse_thirdperson", &PlayerCam::mouse_thirdperson);
    register_method("mouse_arm", &PlayerCam::mouse_arm);
    register_method("mouse_freecam", &PlayerCam::mouse_freecam);
}

PlayerCam::PlayerCam() : mode(""), mouse_axis(0, 0) {}

PlayerCam::~PlayerCam() {}

void PlayerCam::_init() {
    mode = "STATIC";
    mouse_sensitivity = 12.0f;
    head = nullptr;
    neck = nullptr;
    player = nullptr;
    arm = nullptr;
    mouse_axis = Vector2::ZERO;
}

void PlayerCam::_ready() {
    Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
    set_current(true);
}

// The node of a camera mode, found by name anywhere below `new_parent`. A
// missing node, or one of another class, is reported here once; the mouse
// look then leaves it alone.
template <typename T>
T *PlayerCam::find_mode_node(Node *new_parent, const char *name) {
    T *found = Object::cast_to<T>(new_parent->find_node(name, true, false));
    if (found == nullptr) {
        ERR_PRINT("attach: no " + String(T::___get_class_name()) + " named \"" + String(name) + "\" under " +
                  describe_node(new_parent));
    }
    return found;
}

// The deferred moves run together at the end of the frame. Two attaches in one
// frame would otherwise both remove the camera from the parent it has now, and
// the second move would fail, leaving the camera under the first target.
Node *PlayerCam::parent_after_pending_move() {
    if (pending_frame == Engine::get_singleton()->get_idle_frames()) {
        if (Node *pending = pending_parent.get()) {
            return pending;
        }
    }
    return get_parent();
}

void PlayerCam::attach(Node *new_parent, String c_mode, String extra_path) {
    ERR_FAIL_NULL_MSG(new_parent, "attach: the new parent is no node; the camera stays where it is");
    Node *target = new_parent->get_node_or_null(NodePath(extra_path));
    ERR_FAIL_NULL_MSG(target, "attach: no node at \"" + extra_path + "\" under " + describe_node(new_parent) +
                                  "; the camera stays where it is");

    Node *old_parent = parent_after_pending_move();
    if (old_parent != nullptr) {
        old_parent->call_deferred("remove_child", Array::make(this));
    }

    mode = c_mode;
    if (c_mode == "FIRSTPERSON") {
        head = find_mode_node<Spatial>(new_parent, "Head");
        neck = find_mode_node<Spatial>(new_parent, "Neck");
        arm = nullptr;
    } else if (c_mode == "STATIC") {
        head = nullptr;
        neck = nullptr;
        arm = nullptr;
    } else if (c_mode == "THIRDPERSON") {
        head = find_mode_node<Spatial>(new_parent, "Head");
        neck = find_mode_node<Spatial>(new_parent, "Neck");
        arm = find_mode_node<SpringArm>(new_parent, "SpringArm");
    } else if (c_mode == "ARM") {
        head = nullptr;
        neck = nullptr;
        arm = find_mode_node<SpringArm>(new_parent, "SpringArm");
    } else {
        head = nullptr;
        neck = nullptr;
        arm = nullptr;
    }

    // The engine clips against collision objects only and refuses any other node.
    if (Object::cast_to<CollisionObject>(new_parent) != nullptr) {
        add_exception(new_parent);
    }
    target->call_deferred("add_child", Array::make(this));
    pending_parent = target;
    pending_frame = Engine::get_singleton()->get_idle_frames();
    // At once, so the camera lands on the new parent's origin facing its way.
    set_transform(Transform::IDENTITY);
}

void PlayerCam::_input(Ref<InputEvent> event) {
    InputEventMouseMotion *motion = Object::cast_to<InputEventMouseMotion>(event.ptr());
    if (motion == nullptr) {
        return;
    }
    if (Input::get_singleton()->get_mouse_mode() != Input::MOUSE_MODE_CAPTURED) {
        return;
    }
    mouse_axis = motion->get_relative();

    if (mode == "FIRSTPERSON") {
        mouse_firstperson();
    } else if (mode == "THIRDPERSON") {
        mouse_thirdperson();
    } else if (mode == "STATIC") {
    } else if (mode == "ARM") {
        mouse_arm();
    } else if (mode == "FREECAM") {
        mouse_freecam();
    }
}

// The nodes of the mode belong to the node the camera was attached to, which
// the game may free while the camera lives on elsewhere: each is reported once
// and then left alone, as a node that attach did not find. A handler reads
// each of its nodes once per motion.
Spatial *PlayerCam::live_head() { return head.get_or_report_freed("\"Head\"", this); }
Spatial *PlayerCam::live_neck() { return neck.get_or_report_freed("\"Neck\"", this); }

void PlayerCam::mouse_firstperson() {
    if (!(mouse_axis.x * mouse_axis.x + mouse_axis.y * mouse_axis.y > 0.0f)) {
        return;
    }
    Spatial *const the_head = live_head();
    Spatial *const the_neck = live_neck();
    if (the_head == nullptr || the_neck == nullptr) {
        return;  // reported by attach or above
    }
    const double s = double(mouse_sensitivity) / 100.0;
    const float horizontal = float(double(-mouse_axis.x) * s);
    const float vertical = float(double(-mouse_axis.y) * s);

    the_neck->rotate_y(horizontal * 3.1415927f / 180.0f);
    the_head->rotate_x(vertical * 3.1415927f / 180.0f);

    Vector3 new_rot = the_head->get_rotation_degrees();
    if (new_rot.x < -90.0f) {
        new_rot.x = -90.0f;
    } else if (new_rot.x > 90.0f) {
        new_rot.x = 90.0f;
    }
    the_head->set_rotation_degrees(new_rot);
}

void PlayerCam::mouse_thirdperson() {
    SpringArm *const the_arm = arm.get_or_report_freed("\"SpringArm\"", this);
    Spatial *const the_head = live_head();
    Spatial *const the_neck = live_neck();
    if (the_arm == nullptr) {
        return;  // reported by attach or above
    }
    Vector3 new_arm_rot = the_arm->get_rotation_degrees();
    new_arm_rot.x = new_arm_rot.x - (mouse_sensitivity / 100.0f) * mouse_axis.y;
    if (new_arm_rot.x < -90.0f) {
        new_arm_rot.x = -90.0f;
    } else if (new_arm_rot.x > 90.0f) {
        new_arm_rot.x = 90.0f;
    }
    new_arm_rot.y = float(double(new_arm_rot.y) - (double(mouse_sensitivity) / 100.0) * double(mouse_axis.x));
    the_arm->set_rotation_degrees(new_arm_rot);

    const Vector3 arm_rot = the_arm->get_rotation_degrees();
    if (the_head != nullptr) {
        the_head->set_rotation_degrees(Vector3(arm_rot.x, 0, 0));
    }
    if (the_neck != nullptr) {
        the_neck->set_rotation_degrees(Vector3(0, arm_rot.y, 0));
    }
}

void PlayerCam::mouse_arm() {}

void PlayerCam::mouse_freecam() {}
