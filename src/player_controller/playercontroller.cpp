#include "playercontroller.h"

#include <cstdint>

using namespace godot;

namespace {

// Health never wraps: a huge loss (drowning takes 500000 every physics step)
// stops at the 32-bit range's end.
int saturating_subtract(int value, int amount) {
    const int64_t result = int64_t(value) - int64_t(amount);
    if (result < INT32_MIN) {
        return INT32_MIN;
    }
    if (result > INT32_MAX) {
        return INT32_MAX;
    }
    return int(result);
}

}  // namespace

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

// The peer that sent the remote call being run; 0 for a plain local call.
int64_t PlayerController::rpc_sender() const {
    SceneTree *tree = get_tree();
    return tree != nullptr ? tree->get_rpc_sender_id() : 0;
}

// Remote methods check who sent them, so no peer can take, move, hurt or
// delete a character that it has no say over.
bool PlayerController::refuse_sender(const char *method, bool allowed) const {
    if (!allowed) {
        ERR_PRINT(String(method) + ": refused a call from peer " + String::num_int64(rpc_sender()) +
                  ", which may not make it, for " + String(get_path()));
    }
    return !allowed;
}

Node *PlayerController::world_child(const char *path) const {
    Node *child = world->get_node_or_null(NodePath(path));
    if (child == nullptr) {
        ERR_PRINT(String("the world node has no \"") + path + "\"");
    }
    return child;
}

Spatial *PlayerController::get_head() { return head; }

Spatial *PlayerController::get_neck() { return neck; }

void PlayerController::_ready() {
    head = get_node<Spatial>("Neck/Head");
    neck = get_node<Spatial>("Neck");
    useray = get_node<RayCast>("Neck/Head/UseRay");
    nametag = get_node<Label3D>("Nametag");
    nav = get_node<NavigationAgent>("NavigationAgent");
    if (head == nullptr || neck == nullptr || useray == nullptr || nametag == nullptr) {
        ERR_PRINT("_ready: " + String(get_path()) +
                  " lacks one of Neck, Neck/Head (Spatial), Neck/Head/UseRay (RayCast), Nametag (Label3D)");
    }

    Ref<PackedScene> p = ResourceLoader::get_singleton()->load("res://scenes/weapons/w_Rockets.tscn", "", false);
    if (p.is_valid()) {
        weapon = p->instance(0);
    }
    if (weapon != nullptr) {
        add_child(weapon, false);
    } else {
        ERR_PRINT("_ready: the weapon scene res://scenes/weapons/w_Rockets.tscn gave no instance");
    }

    SceneTree *tree = get_tree();
    if (tree != nullptr) {
        world = tree->get_root()->get_node<Spatial>("GAMEWORLD");
    }
    ERR_FAIL_NULL_MSG(world, "_ready: no Spatial \"GAMEWORLD\" under the scene tree's root");
    cam = static_cast<Camera *>(static_cast<Object *>(world->call("get_cam")));
}

void PlayerController::set_net_owner(Variant owner_id) {
    const int64_t sender = rpc_sender();
    const bool hand_back = sender == get_network_master() && owner_id == Variant(1);
    if (refuse_sender("set_net_owner", sender == 0 || sender == 1 || hand_back)) {
        return;
    }

    if (nametag != nullptr) {
        nametag->set_text("");
    }
    set_network_master(int64_t(owner_id), true);
    ERR_FAIL_NULL_MSG(world, "set_net_owner: the character has no world node");
    if (owner_id != Variant(1) && nametag != nullptr) {
        nametag->set_text(String(world->call("get_players_info", Array::make(owner_id, 0))));
    }

    if (get_tree()->get_network_unique_id() == 1) {
        return;  // the server plays no character itself
    }
    if (owner_id == world->call("get_client_id")) {
        if (nametag != nullptr) {
            nametag->set_visible(false);
        }
        world->call("set_player_char", Array::make(this));
        is_player = true;
        if (cam != nullptr) {
            cam->call("attach", Array::make(this, "FIRSTPERSON", "./Neck/Head"));
        } else {
            ERR_PRINT("set_net_owner: the world handed out no camera");
        }
    } else {
        if (nametag != nullptr) {
            nametag->set_visible(true);
        }
        is_player = false;
    }
    if (Node *hud = world_child("./HUD")) {
        hud->call("update_characters");
    }
}

void PlayerController::deselect_character() {
    if (!is_network_master()) {
        return;
    }
    ERR_FAIL_NULL_MSG(world, "deselect_character: the character has no world node");
    world->call("set_player_char", Array::make("NULL"));
    if (int(world->call("get_client_id")) != 1) {
        if (cam != nullptr) {
            cam->call("attach", Array::make(world, "STATIC", "./DEFAULTCAM"));
        } else {
            ERR_PRINT("deselect_character: the world handed out no camera");
        }
    }
    rpc("set_net_owner", Array::make(1));
}

void PlayerController::remove_dead_character() {
    const int64_t sender = rpc_sender();
    if (refuse_sender("remove_dead_character", sender == 0 || sender == 1 || sender == get_network_master())) {
        return;
    }
    if (is_network_master() && machine != nullptr) {
        machine->call("relinquish_control");
    }
    deselect_character();
    queue_free();
}

void PlayerController::set_phys_transform(Transform trfrm, Vector3 lvel) {
    const int64_t sender = rpc_sender();
    if (refuse_sender("set_phys_transform", sender == 0 || sender == get_network_master())) {
        return;
    }
    set_transform(trfrm);
    set_linear_velocity(lvel);
}

void PlayerController::net_apply_impulse(Vector3 impulse_v) { apply_central_impulse(impulse_v); }

void PlayerController::damage(int dmg_amt, String _type, Array shooter, String extra) {
    (void)_type;  // the kind of damage is the callers' business
    // A short shooter list stands for an unknown shooter: peer 0, no name.
    const int shooter_id = shooter.size() > 0 ? int(shooter[0]) : 0;
    const String shooter_text = shooter.size() > 1 ? String(shooter[1]) : String();

    const int64_t sender = rpc_sender();
    const int64_t master = get_network_master();
    if (refuse_sender("damage", sender == 0 || sender == 1 || sender == master || sender == shooter_id)) {
        return;
    }

    health = saturating_subtract(health, dmg_amt);
    if (!is_network_master()) {
        return;
    }
    ERR_FAIL_NULL_MSG(world, "damage: the character has no world node");
    // Sounds go to a real peer only: rpc_id with 0 or less would reach many.
    const bool shooter_hears = shooter_id != master && shooter_id != 1 && shooter_id > 0;
    if (health <= 0) {
        if (shooter_hears) {
            world->rpc_id(shooter_id, "game_killsound");
        }
        Dictionary report;
        report["killer_id"] = shooter_id;
        report["killer"] = shooter_text;
        report["victim_mp_id"] = master;
        report["victim"] = get_name();
        report["extra"] = extra;
        if (master == 1) {
            world->call("_call_on_server", Array::make("_character_death", report));
        } else {
            world->rpc_id(1, "_call_on_server", Array::make("_character_death", report));
        }
    } else if (shooter_hears) {
        world->rpc_id(shooter_id, "game_hitsound");
    }
}

// The behaviours below are registered with the engine now so that scenes and
// peers see the whole script interface; their work is not written yet.


Dictionary PlayerController::get_init_info() { return Dictionary(); }

void PlayerController::mp_init(Dictionary) {}


void PlayerController::_process(float) {}

void PlayerController::initiate_use() {}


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

