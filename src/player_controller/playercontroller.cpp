#include "playercontroller.h"

#include <cmath>
#include <cstdint>

#include "playercam.h"

using namespace godot;

namespace {

// Health never wraps: a huge loss (drowning takes 500000 every physics step)
// stops at the 32-bit range's end.
int saturating_subtract(int value, int amount) { return saturate_to_int32(int64_t(value) - int64_t(amount)); }

// The angle between straight up and a contact normal, in radians.
float contact_angle_from_up(const Vector3 &normal) { return Vector3::UP.angle_to(normal); }

// The extra text of the drowning damage, carried into the death report.
const char *const DROWNING_EXTRA = "drowned below the world";

// The text of a vector as the console shows a walking direction: "x, y, z".
String vector_text(const Vector3 &v) {
    return String::num(v.x) + ", " + String::num(v.y) + ", " + String::num(v.z);
}

// Names that an init info may not set: the engine's own Object and Node
// properties, which would change what the node is rather than its state.
const char *const NODE_IDENTITY_PROPERTIES[] = {
    "script", "__meta__", "_import_path", "custom_multiplayer", "editor_description", "filename", "multiplayer",
    "name", "owner", "pause_mode", "physics_interpolation_mode", "process_priority", "unique_name_in_owner",
};

// A NaN or an infinity from the network would turn the body's physics NaN on
// every peer, and its neighbours' through their contacts, for good.
bool refuse_non_finite(const char *method, bool finite, const Node *node) {
    // The answer is true when the call must stop, so callers write "if (refuse...) return" before
    // they touch any state.
    if (!finite) {
        ERR_PRINT(String(method) + ": refused a value that is not finite (a NaN or an infinity) for " +
                  describe_node(node) + "; nothing of the call is applied");
    }
    return !finite;
}

// A finite state that no rigid body has (a basis scaled by 1e10, sheared or
// zero, a body far out) spreads to the neighbours through their contacts.
bool refuse_implausible(const char *method, const char *fault, const Node *node) {
    if (fault != nullptr) {
        ERR_PRINT(String(method) + ": refused a state that no rigid body has (" + fault + ") for " +
                  describe_node(node) + "; nothing of the call is applied");
    }
    return fault != nullptr;
}

// Every number of an init info's value must be finite, whatever its key: a
// NaN transform, mass or gravity scale would reach the body as well.
bool value_is_finite(const Variant &value) {
    switch (value.get_type()) {
        case Variant::REAL:
            return std::isfinite(double(value));
        case Variant::VECTOR3:
            return Vector3(value).is_finite();
        case Variant::BASIS:
            return Basis(value).is_finite();
        case Variant::TRANSFORM:
            return Transform(value).is_finite();
        default:
            return true;
    }
}

bool values_are_finite(const Dictionary &init_info) {
    const Array keys = init_info.keys();
    for (int i = 0; i < keys.size(); i++) {
        if (!value_is_finite(init_info.get(keys[i]))) {
            return false;
        }
    }
    return true;
}

// Why a finite init info would give the body a state that no rigid body has,
// or null: a transform as a state update's, the velocities likewise.
const char *init_info_fault(const Dictionary &init_info) {
    const Array keys = init_info.keys();
    for (int i = 0; i < keys.size(); i++) {
        const Variant value = init_info.get(keys[i]);
        if (value.get_type() == Variant::TRANSFORM) {
            if (const char *fault = body_bounds::transform_fault(value)) {
                return fault;
            }
        } else if (value.get_type() == Variant::BASIS) {
            if (const char *fault = body_bounds::basis_fault(value)) {
                return fault;
            }
        }
    }
    for (const char *key : {"linear_velocity", "angular_velocity"}) {
        if (!init_info.has(key)) {
            continue;  // looking a missing key up would add it to the caller's Dictionary
        }
        const Variant value = init_info.get(key);
        if (value.get_type() == Variant::VECTOR3) {
            if (const char *fault = body_bounds::velocity_fault(value)) {
                return fault;
            }
        }
    }
    return nullptr;
}

// The type of the first key, or of a text entry, that mp_init would turn into
// text and that is a collection; null when there is none.
const char *collection_among_texts(const Dictionary &init_info) {
    const Array keys = init_info.keys();
    for (int i = 0; i < keys.size(); i++) {
        const Variant key = keys[i];
        if (Variant::is_collection(key.get_type())) {
            return Variant::type_name(key.get_type());
        }
    }
    for (const char *key : {"team", "nametag"}) {
        if (init_info.has(key)) {
            const Variant::Type type = init_info.get(key).get_type();
            if (Variant::is_collection(type)) {
                return Variant::type_name(type);
            }
        }
    }
    return nullptr;
}

// The text of a value for an error line. A peer's collection is named by its
// type only: the engine's text of one takes time that grows faster than its size.
String value_text(const Variant &value, int64_t sender) {
    if (sender != 0 && Variant::is_collection(value.get_type())) {
        return String("a value of type ") + Variant::type_name(value.get_type());
    }
    return String(value);
}

// Where `camera` will hang once the moves that attach queued in this frame
// have run; only our own camera knows them, any other hangs where it is.
Node *parent_after_pending_move(Node *camera) {
    PlayerCam *ours = Object::cast_to<PlayerCam>(camera);
    return ours != nullptr ? ours->parent_after_pending_move() : camera->get_parent();
}

// The comparison is exact and case-sensitive, so a name has to be spelled here just as the engine
// spells the property.
bool names_node_identity(const String &name) {
    for (const char *identity : NODE_IDENTITY_PROPERTIES) {
        if (name == identity) {
            return true;
        }
    }
    return false;
}

}  // namespace

void PlayerController::_register_methods() {
    register_method("_ready", &PlayerController::_ready);
    register_method("get_init_info", &PlayerController::get_init_info);
    register_method("mp_init", &PlayerController::mp_init);
    // REMOTE runs the method on the receiving peers only, so the master's own broadcast never sets
    // its own body back. The REMOTESYNC methods also run on the peer that sends them, which damage
    // and hand_back count on. Methods registered without a mode cannot be called over the network.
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

// Sets the working state that is not a registered property. The handles start at null, and the
// checks in the later steps rely on that until _ready or a mount fills them.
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
    // Outside the scene tree there is no multiplayer state to ask, so the answer is 0 and the
    // checks treat the call as local.
    return is_inside_tree() ? get_tree()->get_rpc_sender_id() : 0;
}

// Remote methods check who sent them, so no peer can take, move, hurt or
// delete a character that it has no say over.
bool PlayerController::refuse_sender(const char *method, bool allowed) const {
    if (!allowed) {
        ERR_PRINT(String(method) + ": refused a call from peer " + String::num_int64(rpc_sender()) +
                  ", which may not make it, for " + describe_node(this));
    }
    return !allowed;
}

// A plain local call (sender 0), the server or the character's network master.
bool PlayerController::from_server_or_master(int64_t sender) const {
    // Peer id 1 is the server in the engine's high-level multiplayer, so this test holds even when
    // the server is not the character's master.
    return sender == 0 || sender == 1 || sender == get_network_master();
}

// The world node while it exists; null, with an error line naming `step`, when
// there is none or the game has freed it. Every call into the game's scripts
// may free it, so the world is read again after each one.
Spatial *PlayerController::live_world(const char *step) const {
    Spatial *the_world = world.get();
    if (the_world == nullptr) {
        ERR_PRINT(String(step) + ": the character has no world node");
    }
    return the_world;
}

// The name tag while it exists; its loss is reported once.
Label3D *PlayerController::live_nametag() { return nametag.get_or_report_freed("name tag", this); }

Node *PlayerController::world_child(const Spatial *the_world, const char *path) const {
    Node *child = the_world->get_node_or_null(NodePath(path));
    if (child == nullptr) {
        ERR_PRINT(String("the world node has no \"") + path + "\"");
    }
    return child;
}

// Hands the world's camera to `new_parent` by its `attach`; `step` names the
// caller in the error line when there is no camera (none handed out, or freed).
void PlayerController::attach_camera(const char *step, Node *new_parent, const char *c_mode,
                                     const char *extra_path) {
    ERR_FAIL_NULL_MSG(cam, String(step) + ": the world handed out no camera, or it has been freed");
    // The call goes by method name, so the order of the array must match the parameters of attach:
    // new parent, mode, extra path.
    cam->call("attach", Array::make(new_parent, c_mode, extra_path));
}

Spatial *PlayerController::get_head() { return head; }

Spatial *PlayerController::get_neck() { return neck; }

void PlayerController::_ready() {
    head = get_node<Spatial>("Neck/Head");
    neck = get_node<Spatial>("Neck");
    useray = get_node<RayCast>("Neck/Head/UseRay");
    nametag = get_node<Label3D>("Nametag");
    nav = get_node<NavigationAgent>("NavigationAgent");
    report_missing_parts();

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
    // The camera must be a node: the removal asks where it hangs. Anything
    // else counts as no camera.
    cam = Object::cast_to<Node>(static_cast<Object *>(world->call("get_cam")));
}

// One line for the required children that _ready did not find, naming each
// one that is missing or of another class.
void PlayerController::report_missing_parts() const {
    String missing;
    const auto note = [&missing](bool found, const char *part) {
        if (!found) {
            missing += (missing.empty() ? "" : ", ") + String(part);
        }
    };
    note(neck != nullptr, "Neck (Spatial)");
    note(head != nullptr, "Neck/Head (Spatial)");
    note(useray != nullptr, "Neck/Head/UseRay (RayCast)");
    note(nametag != nullptr, "Nametag (Label3D)");
    if (!missing.empty()) {
        ERR_PRINT("_ready: " + describe_node(this) + " lacks " + missing);
    }
}

void PlayerController::set_net_owner(Variant owner_id) {
    // The peer's own id, which decides the client steps, comes from the scene tree.
    ERR_FAIL_COND_MSG(!is_inside_tree(), "set_net_owner needs the scene tree; " + describe_node(this) + " keeps its owner");
    const int64_t sender = rpc_sender();
    const bool hand_back = sender == get_network_master() && owner_id == Variant(1);
    if (refuse_sender("set_net_owner", sender == 0 || sender == 1 || hand_back)) {
        return;
    }
    // A node, a text or an id below 1 names no peer: peer 0 as master would
    // leave the character to nobody. No id exceeds 32 bits, where the engine
    // keeps the master: 4294967296 would become peer 0.
    const int64_t id = int64_t(owner_id);
    ERR_FAIL_COND_MSG(id < 1 || id > INT32_MAX, "set_net_owner: " + value_text(owner_id, sender) +
                                                    " is no peer id; " + describe_node(this) + " keeps its owner");

    // The world's script may free the world or the name tag in any of its
    // calls: both are read again after each one.
    Label3D *tag = live_nametag();
    if (tag != nullptr) {
        tag->set_text("");
    }
    set_network_master(id, true);
    Spatial *the_world = live_world("set_net_owner");
    if (the_world == nullptr) {
        return;
    }
    if (owner_id != Variant(1) && tag != nullptr) {
        const String text = the_world->call("get_players_info", Array::make(owner_id, 0));
        if ((tag = live_nametag()) != nullptr) {
            tag->set_text(text);
        }
    }

    if (get_tree()->get_network_unique_id() == 1) {
        return;  // the server plays no character itself
    }
    if ((the_world = live_world("set_net_owner")) == nullptr) {
        return;
    }
    const bool owns = owner_id == the_world->call("get_client_id");
    tag = live_nametag();
    if (owns) {
        if (tag != nullptr) {
            tag->set_visible(false);
        }
        if ((the_world = live_world("set_net_owner")) == nullptr) {
            return;
        }
        the_world->call("set_player_char", Array::make(this));
        is_player = true;
        attach_camera("set_net_owner", this, "FIRSTPERSON", "./Neck/Head");
    } else {
        if (tag != nullptr) {
            tag->set_visible(true);
        }
        is_player = false;
    }
    if ((the_world = live_world("set_net_owner")) == nullptr) {
        return;
    }
    if (Node *hud = world_child(the_world, "./HUD")) {
        hud->call("update_characters");
    }
}

void PlayerController::deselect_character() { hand_back(); }

// The steps of deselect_character; true when they parked the camera.
bool PlayerController::hand_back() {
    if (!is_network_master()) {
        return false;
    }
    // The world is read again after each call into its script, which may free it.
    Spatial *the_world = live_world("deselect_character");
    if (the_world == nullptr) {
        return false;
    }
    the_world->call("set_player_char", Array::make("NULL"));
    if ((the_world = live_world("deselect_character")) == nullptr) {
        return false;
    }
    const bool parks = int(the_world->call("get_client_id")) != 1;
    if (parks) {
        if ((the_world = live_world("deselect_character")) == nullptr) {
            return false;
        }
        attach_camera("deselect_character", the_world, "STATIC", "./DEFAULTCAM");
    }
    rpc("set_net_owner", Array::make(1));
    return parks;
}

void PlayerController::remove_dead_character() {
    // A machine whose relinquish_control removes its driver again would start
    // the removal over without end; the one in progress finishes the job.
    if (removing) {
        return;
    }
    const int64_t sender = rpc_sender();
    if (refuse_sender("remove_dead_character", from_server_or_master(sender))) {
        return;
    }
    removing = true;
    if (is_network_master() && !machine.empty()) {
        if (RigidBody *held = live_machine("remove_dead_character")) {
            held->call("relinquish_control");
        }
    }
    // The world's camera outlives every character: a copy that the hand-back
    // does not park from may still carry it (a new owner leaves the camera
    // where it is).
    if (!hand_back()) {
        park_camera_if_carried();
    }
    queue_free();
    removing = false;
}

// Parks the world's camera at its "DEFAULTCAM", as a hand-back does, when it
// will hang under this character, which is about to be freed. An attach
// earlier in this frame decides, not where the camera hangs now: the moves
// that it queued run after this call.
void PlayerController::park_camera_if_carried() {
    Node *carried = cam.get();
    if (carried == nullptr) {
        return;
    }
    Node *parent = parent_after_pending_move(carried);
    if (parent == nullptr || (parent != this && !is_a_parent_of(parent))) {
        return;
    }
    Spatial *home = world.get();
    ERR_FAIL_NULL_MSG(home, "remove_dead_character: no world node to park the camera at; it goes with " +
                                describe_node(this));
    attach_camera("remove_dead_character", home, "STATIC", "./DEFAULTCAM");
}

void PlayerController::set_phys_transform(Transform trfrm, Vector3 lvel) {
    const int64_t sender = rpc_sender();
    if (refuse_sender("set_phys_transform", sender == 0 || sender == get_network_master())) {
        return;
    }
    if (refuse_non_finite("set_phys_transform", trfrm.is_finite() && lvel.is_finite(), this)) {
        return;
    }
    if (refuse_implausible("set_phys_transform", body_bounds::state_fault(trfrm, lvel), this)) {
        return;
    }
    set_transform(trfrm);
    set_linear_velocity(lvel);
}

// When sent by rpc, the impulse is applied on every peer at once. The copies that are not the
// master are then brought back in line by the next set_phys_transform.
void PlayerController::net_apply_impulse(Vector3 impulse_v) {
    const int64_t sender = rpc_sender();
    if (refuse_sender("net_apply_impulse", from_server_or_master(sender))) {
        return;
    }
    if (refuse_non_finite("net_apply_impulse", impulse_v.is_finite(), this)) {
        return;
    }
    apply_central_impulse(impulse_v);
}

void PlayerController::damage(int dmg_amt, String _type, Array shooter, String extra) {
    (void)_type;  // the kind of damage is the callers' business
    // A short shooter list stands for an unknown shooter: peer 0, no name; so
    // does a NaN id.
    const int shooter_id = shooter.size() > 0 ? int(shooter[0]) : 0;

    const int64_t sender = rpc_sender();
    const int64_t master = get_network_master();
    if (refuse_sender("damage", from_server_or_master(sender) || sender == shooter_id)) {
        return;
    }
    const Variant::Type name_type = shooter.size() > 1 ? shooter[1].get_type() : Variant::NIL;
    if (sender != 0 && Variant::is_collection(name_type)) {
        ERR_PRINT("damage: refused a call from peer " + String::num_int64(sender) +
                  ": the shooter's name is a value of type " + Variant::type_name(name_type) +
                  ", which is no text; nothing of the call runs");
        return;
    }
    const String shooter_text = shooter.size() > 1 ? String(shooter[1]) : String();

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

// ---- physics step --------------------------------------------------------

void PlayerController::_integrate_forces(PhysicsDirectBodyState *state) {
    if (!is_network_master()) {
        return;
    }
    ERR_FAIL_NULL_MSG(state, "_integrate_forces: no physics state");
    // on_floor_test takes a null here as the sign that no physics state has arrived yet.
    player_state = state;
    velocity = state->get_linear_velocity();

    // The normals are copied because on_floor_test reads them later, outside this callback.
    // Clearing first keeps contacts that have ended from counting as floor.
    contact_normals.clear();
    for (int64_t i = 0; i < state->get_contact_count(); i++) {
        contact_normals.push_back(state->get_contact_local_normal(i));
    }

    // The friction switch: slide off the first steep contact, grip once every
    // contact has been looked at without one.
    for (int64_t i = 0; i < state->get_contact_count(); i++) {
        // A flat floor gives an angle of 0 and a wall about 1.57, against a limit of about 0.80.
        // With contacts at 0.2 and 1.57, the first changes nothing and the second sets friction to
        // 0, so the character does not stick to the wall. Without contacts the loop does not run
        // and friction keeps its last value.
        const float angle = contact_angle_from_up(state->get_contact_local_normal(i));
        if (angle > FLOOR_MAX_ANGLE && !is_on_floor) {
            set_friction(0.0f);
            break;
        } else if (i == state->get_contact_count() - 1) {
            set_friction(1.0f);
        }
    }

    const Vector3 lvel = get_linear_velocity();
    rpc("set_phys_transform", Array::make(get_transform(), lvel));

    // The damage goes out by rpc so that all copies lose the health: 100 becomes -499900. The
    // shooter id 1 means that no kill sound is sent.
    if (get_global_transform().origin.y < -30.0f) {
        rpc("damage", Array::make(500000, "drown", Array::make(1, "Davy Jones"), DROWNING_EXTRA));
    }
}

void PlayerController::_physics_process(float delta) {
    if (!is_network_master()) {
        return;
    }
    if (Spatial *tracker = live_tracker()) {
        climb_along(tracker, delta);
    } else if (on_floor_test() || !in_water) {
        walk(delta);
    } else {
        swim(delta);
    }
    is_on_floor = false;
}

// Asks the ray at the feet first and the stored contacts second. Besides answering, it records the
// floor state that walk works with.
bool PlayerController::on_floor_test() {
    RayCast *feet = get_node<RayCast>("Feet");
    if (feet == nullptr) {
        ERR_PRINT_ONCE("on_floor_test: " + describe_node(this) + " has no RayCast \"Feet\"; only its contacts count");
    }
    if (feet != nullptr && feet->is_colliding()) {
        is_on_floor = true;
        // A hit by the ray counts as level ground, and as standing still unless the collider can
        // report a velocity, as a moving body can.
        floor_normal = Vector3::UP;
        floorspeed = Vector3::ZERO;
        Object *collider = feet->get_collider();
        if (collider == nullptr) {
            ERR_PRINT_ONCE("on_floor_test: \"Feet\" collides but gives no collider");
        } else if (collider->has_method("get_linear_velocity")) {
            const Variant floor_velocity = collider->call("get_linear_velocity");
            if (floor_velocity.get_type() == Variant::VECTOR3) {
                floorspeed = floor_velocity;
            } else {
                ERR_PRINT_ONCE("on_floor_test: the floor's get_linear_velocity gave no Vector3");
            }
        }
        return true;
    }
    if (player_state == nullptr) {
        return false;
    }
    for (const Vector3 &normal : contact_normals) {
        // The first contact below the limit wins. Both this test and the one in _integrate_forces
        // are strict, so a contact at exactly the limit is neither floor nor steep.
        if (FLOOR_MAX_ANGLE > contact_angle_from_up(normal)) {
            is_on_floor = true;
            floor_normal = normal;
            return true;
        }
    }
    return false;
}

// ---- walking, jumping, swimming --------------------------------------------

void PlayerController::walk(float _delta) {
    (void)_delta;
    const Spatial *aim_node = aim_head("walk");
    if (aim_node == nullptr) {
        return;
    }
    const Basis aim = aim_node->get_global_transform().basis;
    const Vector3 w = aim.get_axis(0) * move_axis.y - aim.get_axis(2) * move_axis.x;
    const float horizontal_length = std::sqrt(w.x * w.x + w.z * w.z);
    direction = horizontal_length == 0.0f ? Vector3::ZERO
                                          : Vector3(w.x / horizontal_length, 0.0f, w.z / horizontal_length);

    if (is_player && jumping && is_on_floor && can_jump) {
        Godot::print("jump");
        jump();
    }

    const float temp_accel = is_on_floor ? acceleration : acceleration * air_control;
    const float rel_x = velocity.x - floorspeed.x;
    const float rel_z = velocity.z - floorspeed.z;
    const float cspeed = float(std::sqrt(double(rel_x) * double(rel_x) + double(rel_z) * double(rel_z)));
    const float proj_vel = rel_x * direction.x + rel_z * direction.z;

    if (is_on_floor) {
        if (get_network_master() != 1) {
            Godot::print(vector_text(direction));
        }
        const Vector3 against = get_linear_velocity().normalized();
        add_central_force((against * (-get_mass() * cspeed)) * c_friction);
        if (walk_speed - cspeed > 0.0f) {
            add_central_force(Vector3(direction.x * temp_accel, 0.0f, direction.z * temp_accel) * get_mass());
        } else {
            const float toward_walk_speed = walk_speed - proj_vel;
            add_central_force(Vector3(direction.x * toward_walk_speed, 0.0f, direction.z * toward_walk_speed) *
                              get_mass());
        }
    } else if (1.0 - double(proj_vel) > 0.0) {
        add_central_force(Vector3(direction.x * temp_accel, 0.0f, direction.z * temp_accel) * get_mass());
    }
}

// The head that walking and swimming take their direction from. They run on
// every physics step, so a missing head is reported once, and again only
// after a head has been found in between.
const Spatial *PlayerController::aim_head(const char *step) {
    const Spatial *aim = head.get();
    if (aim == nullptr && !head_reported_missing) {
        ERR_PRINT(String(step) + ": the character has no head \"Neck/Head\" to take its direction from; " +
                  "the step of " + describe_node(this) + " is skipped until it has one");
    }
    head_reported_missing = aim == nullptr;
    return aim;
}

void PlayerController::jump() {
    can_jump = false;
    // An impulse, so the take-off speed is jump_height divided by the mass: 300 on a body of mass
    // 60 adds 5 metres per second. The value is not a height in metres.
    apply_central_impulse(Vector3::UP * jump_height);
    can_jump = true;
}

void PlayerController::swim(float _delta) {
    (void)_delta;
    const Spatial *aim_node = aim_head("swim");
    if (aim_node == nullptr) {
        return;
    }
    add_central_force(Vector3::UP * get_weight());
    add_central_force(get_linear_velocity() * -100.0f);
    const Basis dir = aim_node->get_global_transform().basis;
    const Vector3 m_dir = dir.get_axis(0) * move_axis.y - dir.get_axis(2) * move_axis.x;
    add_central_force(m_dir.normalized() * swim_speed);
    if (jumping) {
        add_central_force(Vector3::UP * get_weight() * 0.5f);
    }
}

void PlayerController::enter_water() { in_water = true; }

void PlayerController::exit_water() { in_water = false; }

// ---- ladders ---------------------------------------------------------------

// The tracker while the character rides one that still exists. A ladder freed
// during the climb takes its tracker along, and a ladder's script may free the
// tracker itself: the climb then ends here, with one error line.
Spatial *PlayerController::live_tracker() {
    bool freed = false;
    Spatial *tracker = ladder_m.get_or_let_go(freed);
    if (freed) {
        ERR_PRINT("the ladder tracker was freed during the climb (with its ladder, or by a script); " +
                  describe_node(this) + " lets go");
        set_gravity_scale(1.0f);
    }
    return tracker;
}

void PlayerController::mount_ladder(Spatial *target_ladder) {
    ERR_FAIL_NULL_MSG(target_ladder, "mount_ladder: no ladder given");
    ERR_FAIL_COND_MSG(live_tracker() != nullptr, "mount_ladder: " + describe_node(this) + " is on a ladder already");
    Spatial *bottom = target_ladder->get_node<Spatial>("BOTTOM");
    ERR_FAIL_NULL_MSG(bottom, "mount_ladder: the ladder " + describe_node(target_ladder) +
                                  " has no Spatial \"BOTTOM\"");
    ERR_FAIL_COND_MSG(!target_ladder->has_method("get_nearest_point_to_route"),
                      "mount_ladder: the ladder has no get_nearest_point_to_route");

    Spatial *tracker = Spatial::_new();
    tracker->set_name(get_name());
    target_ladder->add_child(tracker, false);
    tracker->set_transform(bottom->get_transform());

    const Vector3 p = get_global_transform().origin;
    const ObjectHandle<Spatial> new_tracker = tracker;
    const Vector3 q = target_ladder->call("get_nearest_point_to_route", Array::make(p));
    // The ladder's script may have freed the tracker, or the ladder with it.
    tracker = new_tracker.get();
    ERR_FAIL_NULL_MSG(tracker, "mount_ladder: the ladder's get_nearest_point_to_route freed the tracker; " +
                                   describe_node(this) + " does not mount");
    Transform on_route = tracker->get_global_transform();
    on_route.origin = q;
    tracker->set_global_transform(on_route);

    ladder_m = tracker;
    const Transform t = tracker->get_global_transform();
    set_global_transform(Transform(t.basis.orthonormalized(), t.origin));
    set_linear_velocity(Vector3::ZERO);
    set_gravity_scale(0.0f);
}

void PlayerController::climb_ladder(float delta) {
    Spatial *tracker = live_tracker();
    ERR_FAIL_NULL_MSG(tracker, "climb_ladder: " + describe_node(this) + " is on no ladder");
    climb_along(tracker, delta);
}

// One climb step on `tracker`, read live in this step.
void PlayerController::climb_along(Spatial *tracker, float delta) {
    Node *ladder = tracker->get_parent();
    ERR_FAIL_COND_MSG(ladder == nullptr || !ladder->has_method("get_climb_scalar"),
                      "climb_ladder: the ladder has no get_climb_scalar; the step is skipped");

    Transform on_route = tracker->get_global_transform();
    const Vector3 a = on_route.basis.get_axis(1).normalized();
    const Vector3 new_ladder_pos = on_route.origin + a * move_axis.x * delta * climb_speed;
    const float prog = float(double(ladder->call("get_climb_scalar", Array::make(new_ladder_pos))));
    // The ladder's script may have freed the tracker, or the ladder with it.
    if ((tracker = live_tracker()) == nullptr) {
        return;
    }
    if (prog >= 0.0f && prog <= 1.0f) {
        on_route.origin = new_ladder_pos;
        tracker->set_global_transform(on_route);
    }
    const Transform t = tracker->get_global_transform();
    set_global_transform(Transform(t.basis.orthonormalized(), t.origin));
}

void PlayerController::leave_ladder() {
    Spatial *tracker = live_tracker();
    ERR_FAIL_NULL_MSG(tracker, "leave_ladder: " + describe_node(this) + " is on no ladder");
    const Vector3 s = get_global_transform().origin;
    Node *ladder = tracker->get_parent();
    Spatial *top = ladder != nullptr ? ladder->get_node<Spatial>("TOP") : nullptr;
    if (top == nullptr) {
        ERR_PRINT("leave_ladder: the ladder has no Spatial \"TOP\"; no push-off");
    } else {
        const Vector3 to_top = top->get_global_transform().origin - s;
        const float distance_squared = to_top.length_squared();
        if (double(distance_squared) < 0.01) {
            apply_central_impulse(tracker->get_global_transform().basis.get_axis(2) * -400.0f);
        }
    }

    if (const Spatial *the_world = world.get()) {
        Transform upright = get_global_transform();
        upright.basis = the_world->get_global_transform().basis;
        set_global_transform(upright);
    } else {
        ERR_PRINT("leave_ladder: the character has no world node to take its orientation from");
    }
    set_gravity_scale(1.0f);
    tracker->queue_free();
    ladder_m = nullptr;
}

// ---- input, use and machines ----------------------------------------------

void PlayerController::_process(float _delta) {
    (void)_delta;
    // False on copies that this peer does not play, so one keyboard does not steer several
    // characters. What is read below is only stored; the physics step turns it into forces.
    if (!is_player) {
        return;
    }
    const Spatial *the_world = world.get();
    if (the_world == nullptr) {
        ERR_PRINT_ONCE("_process: the character has no world node; its input is not read");
        return;
    }
    if (bool(the_world->call("is_chatting_f"))) {
        return;
    }
    Input *input = Input::get_singleton();
    // Read before the machine branch, because the same key also gets the player out of a machine.
    if (input->is_action_just_pressed("use", false)) {
        initiate_use();
    }
    if (controlling_machine) {
        if (input->is_action_just_pressed("fire", false)) {
            if (RigidBody *held = live_machine("fire")) {
                held->call("attack1");
            }
        }
        if (input->is_action_just_pressed("fire2", false)) {
            if (RigidBody *held = live_machine("fire2")) {
                held->call("attack2");
            }
        }
        return;
    }
    const float jump_strength = input->get_action_strength("move_jump", false);
    const float forward = input->get_action_strength("move_forward", false);
    const float backward = input->get_action_strength("move_backward", false);
    const float right = input->get_action_strength("move_right", false);
    const float left = input->get_action_strength("move_left", false);
    jumping = jump_strength != 0.0f;
    // Opposite keys cancel out: 1 - 1 = 0. A half-tilted stick gives 0.5, which halves the
    // climbing speed, while walk and swim normalize the direction and ignore the amount.
    move_axis.x = forward - backward;
    move_axis.y = right - left;
}

// The machine under control while it still exists; null, with one error
// line, when there is none or its scripts have freed it.
RigidBody *PlayerController::live_machine(const char *step) const {
    RigidBody *held = machine.get();
    if (held == nullptr) {
        ERR_PRINT(String(step) + ": " + describe_node(this) + " controls no machine that still exists; skipped");
    }
    return held;
}

void PlayerController::initiate_use() {
    if (controlling_machine) {
        if (RigidBody *held = live_machine("use")) {
            held->call("relinquish_control");
        }
        return;
    }
    if (live_tracker() != nullptr) {
        leave_ladder();
        return;
    }
    ERR_FAIL_NULL_MSG(useray, "initiate_use: the character has no use ray \"Neck/Head/UseRay\"");
    if (!useray->is_colliding()) {
        return;
    }
    Node *area_c = Object::cast_to<Node>(useray->get_collider());
    ERR_FAIL_NULL_MSG(area_c, "initiate_use: the use ray reports a collision, but its collider is gone");
    const String area_name = area_c->get_name();
    if (area_name == "SteerArea") {
        ERR_FAIL_NULL_MSG(world, "initiate_use: the character has no world node to send the request through");
        Node *target_machine = area_c->get_parent();
        ERR_FAIL_NULL_MSG(target_machine, "initiate_use: the steering area has no machine");
        // Taken before the world's script runs, which may free the machine.
        const NodePath machine_path = target_machine->get_path();
        Dictionary request;
        request["id"] = world->call("get_client_id");
        request["machine_path"] = machine_path;
        request["char_name"] = get_name();
        const Spatial *the_world = world.get();
        ERR_FAIL_NULL_MSG(the_world, "initiate_use: the world's get_client_id freed the world; no request is sent");
        the_world->rpc_id(1, "_call_on_server", Array::make("_client_request_control_vehicle", request));
    } else if (area_name == "LadderArea") {
        mount_ladder(Object::cast_to<Spatial>(area_c->get_parent()));
    }
}

void PlayerController::take_control_of_machine(RigidBody *slave_machine) {
    machine = slave_machine;
    ERR_FAIL_NULL_MSG(slave_machine, "take_control_of_machine: no machine given; control does not begin");
    // Switches _process from walking to the machine's fire keys, so it is set only once a machine
    // is known to be there.
    controlling_machine = true;
}

void PlayerController::lose_machine() {
    // Only the master's peer looks through this character, so the other peers leave their camera
    // alone.
    if (is_network_master()) {
        attach_camera("lose_machine", this, "FIRSTPERSON", "./Neck/Head");
    }
    controlling_machine = false;
    machine = nullptr;
}

// ---- init info -------------------------------------------------------------

Dictionary PlayerController::get_init_info() {
    // The tag is looked up afresh instead of through the handle that _ready fills, so this also
    // works before _ready has run.
    Label3D *tag = get_node<Label3D>("Nametag");
    if (tag == nullptr) {
        ERR_PRINT("get_init_info: " + describe_node(this) + " has no Label3D \"Nametag\"; its text is left empty");
    }
    Dictionary info;
    // The keys have to match the receiving side: mp_init passes them to set() as property names
    // and reads "nametag" again for the label.
    info["linear_velocity"] = get_linear_velocity();
    info["angular_velocity"] = get_angular_velocity();
    info["controlling_machine"] = controlling_machine;
    info["team"] = team;
    info["health"] = health;
    info["nametag"] = tag != nullptr ? tag->get_text() : String();
    return info;
}

void PlayerController::mp_init(Dictionary init_info) {
    // Run inside a peer's remote call, its Dictionary is the peer's.
    const int64_t sender = rpc_sender();
    if (const char *type = sender != 0 ? collection_among_texts(init_info) : nullptr) {
        ERR_PRINT("mp_init: refused an init info from peer " + String::num_int64(sender) +
                  " whose key, team or name tag is a value of type " + type + ", which is no text, for " +
                  describe_node(this) + "; none of its keys is set");
        return;
    }
    if (refuse_non_finite("mp_init", values_are_finite(init_info), this)) {
        return;
    }
    if (refuse_implausible("mp_init", init_info_fault(init_info), this)) {
        return;
    }
    const Array keys = init_info.keys();
    for (int i = 0; i < keys.size(); i++) {
        const String name = keys[i];
        if (names_node_identity(name)) {
            ERR_PRINT("mp_init: refused to set \"" + name + "\" on " + describe_node(this) +
                      ": an init info carries state, not what the node is");
            continue;
        }
        set(name, init_info.get(keys[i]));
    }
    // Indexing adds a missing "nametag" entry (nil) to the caller's Dictionary.
    const String text = init_info["nametag"];
    ERR_FAIL_NULL_MSG(nametag, "mp_init: the character has no name tag to show the text on");
    nametag->set_text(text);
}
