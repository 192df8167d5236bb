#include "playercontroller.h"

using namespace godot;

void PlayerController::_register_methods() {
    register_method("_ready", &PlayerController::_ready);
    register_method("get_init_info", &PlayerController::get_init_info);
    register_method("mp_init", &PlayerController::mp_init);
    register_method("set_phys_transform", &PlayerController::set_phys_transform, GODOT_METHOD_RPC_MODE_REMOTE);
    register_method("_process", &PlayerController::_process);
    register_method("initiate_use", &PlayerController::initiate_use);
    register_method("set_net_owner", &PlayerController::set_net_owner, GODOT_METHOD_RPC_MODE_REMOTESYNC);
    register_method("deselect_character", &PlayerController::deselect_character);
    register_method("take_control_of_machine", &PlayerController::take_control_of_machine);
    register_method("lose_machine", &PlayerController::lose_machine);
    register_method("_physics_process", &PlayerController::_physics_process);
    register_method("on_floor_test", &PlayerController::on_floor_test);
    register_method("_integrate_forces", &PlayerController::_integrate_forces);
    register_method("walk", &PlayerController::walk);
    register_method("jump", &PlayerController::jump);
    register_method("swim", &PlayerController::swim);
    register_method("enter_water", &PlayerController::enter_water);
    register_method("exit_water", &PlayerController::exit_water);
    register_method("mount_ladder", &PlayerController::mount_ladder);
    register_method("climb_ladder", &PlayerController::climb_ladder);
    register_method("leave_ladder", &PlayerController::leave_ladder);
    register_method("get_head", &PlayerController::get_head);
    register_method("get_neck", &PlayerController::get_neck);
    register_method("damage", &PlayerController::damage, GODOT_METHOD_RPC_MODE_REMOTESYNC);
    register_method("remove_dead_character", &PlayerController::remove_dead_character,
                    GODOT_METHOD_RPC_MODE_REMOTESYNC);
    register_method("net_apply_impulse", &PlayerController::net_apply_impulse, GODOT_METHOD_RPC_MODE_REMOTESYNC);

    register_property<PlayerController, String>("team", &PlayerController::team, "RED");
    register_property<PlayerController, int>("health", &PlayerController::health, 100);
    register_property<PlayerController, float>("mouse_sensitivity", &PlayerController::mouse_sensitivity, 12.0f);
    register_property<PlayerController, float>("FOV", &PlayerController::FOV, 90.0f);
    register_property<PlayerController, float>("jump_height", &PlayerController::jump_height, 300.0f);
    register_property<PlayerController, bool>("is_player", &PlayerController::is_player, false);
    register_property<PlayerController, float>("walk_speed", &PlayerController::walk_speed, 5.0f);
}

// The property fields start at their registered defaults, so a value that a
// scene stores for one is never overwritten by _init.
PlayerController::PlayerController()
    : team("RED"),
      health(100),
      mouse_sensitivity(12.0f),
      FOV(90.0f),
      mouse_axis(0, 0),
      velocity(0, 0, 0),
      direction(0, 0, 0),
      move_axis(0, 0),
      floorspeed(0, 0, 0),
      jump_height(300.0f),
      is_player(false),
      floor_normal(0, 0, 0),
      walk_speed(5.0f) {}

PlayerController::~PlayerController() {}

void PlayerController::_init() {
    FLOOR_MAX_ANGLE = 0.80285144f;  // 46 degrees
    swim_speed = 450.0f;
    climb_speed = 5.0f;
    acceleration = 80.0f;
    c_friction = 4.0f;
    air_control = 0.3f;

    jumping = false;
    can_jump = true;
    in_water = false;
    controlling_machine = false;
    is_on_floor = false;

    weapon = nullptr;
    world = nullptr;
    machine = nullptr;
    ladder_m = nullptr;
    player_state = nullptr;

    mouse_axis = Vector2::ZERO;
    move_axis = Vector2::ZERO;
    velocity = Vector3::ZERO;
    direction = Vector3::ZERO;
    floorspeed = Vector3::ZERO;
    floor_normal = Vector3::UP;
}

Spatial *PlayerController::get_head() { return head; }

Spatial *PlayerController::get_neck() { return neck; }

// The behaviours below are registered with the engine now so that scenes and
// peers see the whole script interface; their work is not written yet.

void PlayerController::_ready() {}

Dictionary PlayerController::get_init_info() { return Dictionary(); }

void PlayerController::mp_init(Dictionary) {}

void PlayerController::set_phys_transform(Transform, Vector3) {}

void PlayerController::_process(float) {}

void PlayerController::initiate_use() {}

void PlayerController::set_net_owner(Variant) {}

void PlayerController::deselect_character() {}

void PlayerController::take_control_of_machine(RigidBody *) {}

void PlayerController::lose_machine() {}

void PlayerController::_physics_process(float) {}

bool PlayerController::on_floor_test() { return false; }

void PlayerController::_integrate_forces(PhysicsDirectBodyState *) {}

void PlayerController::walk(float) {}

void PlayerController::jump() {}

void PlayerController::swim(float) {}

void PlayerController::enter_water() {}

void PlayerController::exit_water() {}

void PlayerController::mount_ladder(Spatial *) {}

void PlayerController::climb_ladder(float) {}

void PlayerController::leave_ladder() {}

void PlayerController::damage(int, String, Array, String) {}

void PlayerController::remove_dead_character() {}

void PlayerController::net_apply_impulse(Vector3) {}
