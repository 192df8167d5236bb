#ifndef PLAYERCONTROLLER_H
#define PLAYERCONTROLLER_H

#include <cmath>
#include <vector>

#include <Camera.hpp>
#include <Input.hpp>
#include <Godot.hpp>
#include <Label3D.hpp>
#include <NavigationAgent.hpp>
#include <PackedScene.hpp>
#include <PhysicsDirectBodyState.hpp>
#include <RayCast.hpp>
#include <ResourceLoader.hpp>
#include <RigidBody.hpp>
#include <SceneTree.hpp>
#include <Spatial.hpp>

namespace godot {

// What a rigid body simulated in single precision can really report as its
// state. A state update beyond these bounds is refused: a basis scaled by 1e10
// or sheared, or a body far out, turns its neighbours' physics NaN through
// their contacts on every peer.
namespace body_bounds {

// A character may be scaled from 0.01 to 100 (each axis on its own); 1% more
// on either side absorbs the rounding of a scaled, rotated basis.
constexpr float MIN_AXIS_LENGTH = 0.0099f;
constexpr float MAX_AXIS_LENGTH = 101.0f;
// The cosine of the angle between two axes: a body's basis stays square to
// within about 1e-6; 0.01 (0.57 degrees) is far from any shear that matters.
constexpr float MAX_AXIS_COSINE = 0.01f;
// Beyond 1e6 a position component steps by 1/8 unit or more, and squared
// distances near 1e12 are still far from the single-precision limit.
constexpr float MAX_ORIGIN = 1.0e6f;
// 1e5 units a second crosses the whole bounded world in 20 s, far beyond any
// body that a game simulates; its square stays far from the limit too.
constexpr float MAX_VELOCITY = 1.0e5f;

inline bool within(const Vector3 &v, float bound) {
    return std::fabs(v.x) <= bound && std::fabs(v.y) <= bound && std::fabs(v.z) <= bound;
}

// Why `basis` is no rigid body's (scaled within the bounds), or null. Expects
// finite numbers.
inline const char *basis_fault(const Basis &basis) {
    const Vector3 axes[3] = {basis.get_axis(0), basis.get_axis(1), basis.get_axis(2)};
    float lengths[3];
    for (int i = 0; i < 3; i++) {
        lengths[i] = axes[i].length();
        if (!(lengths[i] >= MIN_AXIS_LENGTH && lengths[i] <= MAX_AXIS_LENGTH)) {
            return "an axis of its basis is not of a length from 0.01 to 100";
        }
    }
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        if (std::fabs(axes[i].dot(axes[j])) > MAX_AXIS_COSINE * lengths[i] * lengths[j]) {
            return "the axes of its basis are not square";
        }
    }
    return nullptr;
}

inline const char *transform_fault(const Transform &t) {
    if (!within(t.origin, MAX_ORIGIN)) {
        return "its origin lies beyond 1e6";
    }
    return basis_fault(t.basis);
}

inline const char *velocity_fault(const Vector3 &v) {
    return within(v, MAX_VELOCITY) ? nullptr : "a velocity beyond 1e5";
}

inline const char *state_fault(const Transform &t, const Vector3 &velocity) {
    const char *fault = transform_fault(t);
    return fault != nullptr ? fault : velocity_fault(velocity);
}

}  // namespace body_bounds

// One character of the game: its input, movement, network role and health.
class PlayerController : public RigidBody {
    // Supplies the static class name, base class name and type tag that registration and type
    // checks use, so the second argument has to name the same base as the C++ declaration.
    GODOT_CLASS(PlayerController, RigidBody)

public:
    String team;
    int health;
    ObjectHandle<Node> weapon;
    ObjectHandle<Spatial> world;
    ObjectHandle<Node> cam;
    float mouse_sensitivity;
    float FOV;
    Vector2 mouse_axis;
    ObjectHandle<Spatial> head;
    ObjectHandle<Spatial> neck;
    ObjectHandle<RayCast> useray;
    ObjectHandle<Label3D> nametag;
    Vector3 velocity;
    Vector3 direction;
    Vector2 move_axis;
    Vector3 floorspeed;
    bool jumping;
    bool can_jump;
    ObjectHandle<NavigationAgent> nav;
    float FLOOR_MAX_ANGLE;
    float jump_height;
    bool in_water;
    float swim_speed;
    float climb_speed;
    bool controlling_machine;
    ObjectHandle<RigidBody> machine;
    bool is_player;
    ObjectHandle<Spatial> ladder_m;
    // Describes this body only while the engine is handing the state over, so a value needed after
    // that callback has to be copied out first.
    PhysicsDirectBodyState *player_state;
    bool is_on_floor;
    Vector3 floor_normal;
    float acceleration;
    float walk_speed;
    float c_friction;
    float air_control;

    static void _register_methods();

private:
    // The contact normals of the latest physics state, copied while the
    // engine hands the state over: it reuses one state object for every body.
    std::vector<Vector3> contact_normals;
    bool removing = false;  // remove_dead_character is running
    bool head_reported_missing = false;

    int64_t rpc_sender() const;
    Spatial *live_tracker();
    void climb_along(Spatial *tracker, float delta);
    RigidBody *live_machine(const char *step) const;
    bool refuse_sender(const char *method, bool allowed) const;
    bool from_server_or_master(int64_t sender) const;
    Spatial *live_world(const char *step) const;
    Label3D *live_nametag();
    Node *world_child(const Spatial *the_world, const char *path) const;
    void attach_camera(const char *step, Node *new_parent, const char *c_mode, const char *extra_path);
    bool hand_back();
    void park_camera_if_carried();
    void report_missing_parts() const;
    const Spatial *aim_head(const char *step);

public:

    PlayerController();
    ~PlayerController();

    void _init();

    void _ready();
    Dictionary get_init_info();
    void mp_init(Dictionary init_info);
    void set_phys_transform(Transform trfrm, Vector3 lvel);
    void _process(float _delta);
    void initiate_use();
    void set_net_owner(Variant owner_id);
    void deselect_character();
    void take_control_of_machine(RigidBody *slave_machine);
    void lose_machine();
    // Runs at the fixed physics rate, whereas _process runs once per drawn frame, so the two
    // deltas are not interchangeable.
    void _physics_process(float delta);
    bool on_floor_test();
    void _integrate_forces(PhysicsDirectBodyState *state);
    void walk(float _delta);
    void jump();
    void swim(float _delta);
    void enter_water();
    void exit_water();
    void mount_ladder(Spatial *target_ladder);
    void climb_ladder(float delta);
    void leave_ladder();
    Spatial *get_head();
    Spatial *get_neck();
    // A script's 64-bit amount passed through the call wrapper is clamped to int, so 2^32 + 5
    // arrives as INT32_MAX and not as 5.
    void damage(int dmg_amt, String _type, Array shooter, String extra);
    void remove_dead_character();
    void net_apply_impulse(Vector3 impulse_v);
};

}  // namespace godot

#endif
