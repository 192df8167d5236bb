"""A NaN or an infinity from the network never reaches a body: a state update, an impulse or an
init info whose velocities hold one is refused by every copy that receives it, with one ERROR
line, and nothing of that call is applied. A sender that may not make the call at all is refused
for that first, with its own one line.

In every case client 1 owns Char1 (given by the server) when the call is made."""

from mp_driver import Vec3, Xform

NAN, INF = float("nan"), float("inf")
MOVED = Xform((0.0, 0.0, -1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 5.0, 2.0, 1.0))
VELOCITY = Vec3((1.0, 2.0, 3.0))
FIELDS = ["transform", "velocity", "body_velocity", "angular_velocity", "health", "tag_text"]
NOT_FINITE = "refused a value that is not finite"

# The methods that run on the sender too when sent by rpc.
ALSO_ON_SENDER = {"net_apply_impulse"}


def moved(index, value):
    """MOVED with one of its 12 numbers replaced."""
    numbers = list(MOVED)
    numbers[index] = value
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
    ]


def test_a_non_finite_state_update_or_impulse_changes_no_copy(rig, t):
    for what, sender, method, args, error in calls(rig):
        rig.begin_case()
        t.row = what
        rig.spawn_given("Char1", rig.clients[0])
        before = rig.all_states("Char1")

        sender.rpc("Char1", method, *args)
        rig.settle()

        t.unchanged(rig, "Char1", before, FIELDS)
        for peer in rig.peers:
            receives = peer is not sender or method in ALSO_ON_SENDER
            t.errors(rig, peer, 1 if receives else 0, method)
            t.errors(rig, peer, 1 if receives else 0, method, error)


INIT_INFO = {"linear_velocity": VELOCITY, "angular_velocity": Vec3((0.0, 0.5, 0.0)), "team": "BLUE", "health": 55,
             "nametag": "Red Leader"}

# what, the entries that replace those of INIT_INFO
NON_FINITE_INFOS = [
    ("a NaN linear velocity", {"linear_velocity": Vec3((NAN, 0.0, 0.0))}),
    ("an infinite linear velocity", {"linear_velocity": Vec3((0.0, 0.0, -INF))}),
    ("a NaN angular velocity", {"angular_velocity": Vec3((0.0, NAN, 0.0))}),
    ("an infinite angular velocity", {"angular_velocity": Vec3((INF, INF, INF))}),
]


# The game carries an init info from one peer to another as plain data; the copy that takes it
# applies none of its keys when a velocity is not finite.
def test_an_init_info_with_a_non_finite_velocity_applies_none_of_its_keys(rig, t):
    taker = rig.clients[1]
    for what, bad in NON_FINITE_INFOS:
        rig.begin_case()
        t.row = what
        rig.spawn_given("Char1", rig.clients[0])
        before = taker.call("Char1", "get_init_info")

        taker.call("Char1", "mp_init", dict(INIT_INFO, **bad))

        t.equal(taker, "init info of Char1", before, taker.call("Char1", "get_init_info"))
        t.errors(rig, taker, 1, "mp_init")
        t.errors(rig, taker, 1, "mp_init", NOT_FINITE)
