"""A NaN or an infinity from the network never reaches a body: a state update, an impulse or an
init info that holds one is refused by every copy that receives it, with one ERROR line, and
nothing of that call is applied. Nor does a finite state that no rigid body has (a basis scaled
by 1e10, sheared or zero, an origin or a velocity beyond what single precision simulates). A
sender that may not make the call at all is refused for that first, with its own one line.

In every case client 1 owns Char1 (given by the server) when the call is made."""

from mp_driver import MOVED, VELOCITY, Vec3, Xform, check_refused_rpc

NAN, INF = float("nan"), float("inf")
FIELDS = ["transform", "velocity", "body_velocity", "angular_velocity", "health", "tag_text"]
NOT_FINITE = "refused a value that is not finite"
NO_RIGID_BODY = "refused a state that no rigid body has"


def moved(index, value):
    """MOVED with one of its 12 numbers replaced."""
    numbers = list(MOVED)
    numbers[index] = value
    return Xform(numbers)


def scaled_moved(factors):
    """MOVED with its basis axes scaled by `factors`."""
    numbers = list(MOVED)
    for axis, factor in enumerate(factors):
        for i in range(3):
            numbers[3 * axis + i] *= factor
    return Xform(numbers)


def calls(rig):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    return [
        # what, sender, method, arguments, the text of the one ERROR line of each receiver
        ("a state update with a NaN in the origin", a, "set_phys_transform", [moved(9, NAN), VELOCITY], NOT_FINITE),
        ("a state update with an infinity in the basis", a, "set_phys_transform", [moved(4, INF), VELOCITY],
         NOT_FINITE),
        ("a state update with a NaN velocity", a, "set_phys_transform", [MOVED, Vec3((0.0, NAN, 0.0))], NOT_FINITE),
        ("a state update with a velocity of minus infinity", a, "set_phys_transform", [MOVED, Vec3((-INF, 0.0, 0.0))],
         NOT_FINITE),
        ("the server's impulse of NaNs", server, "net_apply_impulse", [Vec3((NAN, NAN, NAN))], NOT_FINITE),
        ("the master's impulse with an infinity", a, "net_apply_impulse", [Vec3((0.0, 0.0, INF))], NOT_FINITE),
        ("client 2's impulse of NaNs, which it may not send at all", b, "net_apply_impulse", [Vec3((NAN, NAN, NAN))],
         "refused a call from peer %d" % b.id),
        ("client 2's state update with a NaN, which it may not send at all", b, "set_phys_transform",
         [moved(9, NAN), VELOCITY], "refused a call from peer %d" % b.id),
        # finite, but no rigid body's
        ("a state update with a basis scaled by 1e10", a, "set_phys_transform",
         [scaled_moved([1e10] * 3), VELOCITY], NO_RIGID_BODY),
        ("a state update with a basis scaled by 1e20", a, "set_phys_transform",
         [scaled_moved([1e20] * 3), VELOCITY], NO_RIGID_BODY),
        ("a state update with one axis scaled by 1000", a, "set_phys_transform",
         [scaled_moved([1.0, 1.0, 1000.0]), VELOCITY], NO_RIGID_BODY),
        ("a state update with a zero basis", a, "set_phys_transform", [scaled_moved([0.0] * 3), VELOCITY],
         NO_RIGID_BODY),
        ("a state update with a shear of 1e30", a, "set_phys_transform", [moved(3, 1e30), VELOCITY], NO_RIGID_BODY),
        ("a state update with a shear of 0.5", a, "set_phys_transform", [moved(3, 0.5), VELOCITY], NO_RIGID_BODY),
        ("a state update at x = 1e7", a, "set_phys_transform", [moved(9, 1e7), VELOCITY], NO_RIGID_BODY),
        ("a state update with a velocity of 1e6", a, "set_phys_transform", [MOVED, Vec3((0.0, -1e6, 0.0))],
         NO_RIGID_BODY),
    ]


def test_a_non_finite_or_absurd_state_update_or_impulse_changes_no_copy(rig, t):
    for what, sender, method, args, error in calls(rig):
        check_refused_rpc(rig, t, what, sender, method, args, FIELDS, [error])


INIT_INFO = {"linear_velocity": VELOCITY, "angular_velocity": Vec3((0.0, 0.5, 0.0)), "team": "BLUE", "health": 55,
             "nametag": "Red Leader"}

# what, the entries that replace or join those of INIT_INFO, the text of the one ERROR line
REFUSED_INFOS = [
    ("a NaN linear velocity", {"linear_velocity": Vec3((NAN, 0.0, 0.0))}, NOT_FINITE),
    ("an infinite linear velocity", {"linear_velocity": Vec3((0.0, 0.0, -INF))}, NOT_FINITE),
    ("a NaN angular velocity", {"angular_velocity": Vec3((0.0, NAN, 0.0))}, NOT_FINITE),
    ("an infinite angular velocity", {"angular_velocity": Vec3((INF, INF, INF))}, NOT_FINITE),
    ("a NaN transform", {"transform": moved(9, NAN)}, NOT_FINITE),
    ("an infinite mass", {"mass": INF}, NOT_FINITE),
    ("a NaN gravity scale", {"gravity_scale": NAN}, NOT_FINITE),
    ("a transform scaled by 1e10", {"transform": scaled_moved([1e10] * 3)}, NO_RIGID_BODY),
    ("a global transform sheared by 1e30", {"global_transform": moved(3, 1e30)}, NO_RIGID_BODY),
    ("a linear velocity of 1e6", {"linear_velocity": Vec3((1e6, 0.0, 0.0))}, NO_RIGID_BODY),
]


# The game carries an init info from one peer to another as plain data; the copy that takes it
# applies none of its keys when one of its numbers is not finite, or its transform or velocities
# are no rigid body's.
def test_an_init_info_with_a_non_finite_or_absurd_value_applies_none_of_its_keys(rig, t):
    taker = rig.clients[1]
    for what, bad, error in REFUSED_INFOS:
        rig.begin_case()
        t.row = what
        rig.spawn_given("Char1", rig.clients[0])
        before = taker.call("Char1", "get_init_info")

        taker.call("Char1", "mp_init", dict(INIT_INFO, **bad))

        t.equal(taker, "init info of Char1", before, taker.call("Char1", "get_init_info"))
        t.errors(rig, taker, 1, "mp_init")
        t.errors(rig, taker, 1, "mp_init", error)
