"""The local user asks for a machine, and a character's state is carried to another copy.

"use" with the use ray on a machine's "SteerArea" sends the control request to the server's
world: "_call_on_server" with "_client_request_control_vehicle" and a Dictionary of "id",
"machine_path" (an absolute NodePath) and "char_name", in that order, once per press. The init
info of one peer's copy (get_init_info), carried by the test as plain data to another peer and
applied there with mp_init, gives that copy the same state; whether it controls a machine is
not carried."""

from mp_driver import Vec3, fmt, gd, world_path

FLOOR = "res://scenes/movement/floor.tscn"
MACHINE = world_path("Machines", "Machine")
STEER_AREA = MACHINE + "/SteerArea"
# A character at the origin has its head at (0, 1.6, 0) and its use ray reaches 2 units along
# -Z: the machine's steering area stands in the way.
IN_FRONT_OF_THE_HEAD = Vec3((0.0, 1.6, -1.5))
HELD_FRAMES = 3   # frames that "use" stays down after each press
INIT_KEYS = ["linear_velocity", "angular_velocity", "controlling_machine", "team", "health", "nametag"]


def control_request(peer):
    request = {"id": peer.id, "machine_path": MACHINE, "char_name": "Char1"}
    return '_call_on_server("_client_request_control_vehicle", %s) from %d' % (fmt(request), peer.id)


def test_use_on_a_steering_area_sends_the_server_one_control_request_per_press(rig, t):
    a = rig.clients[0]
    rig.add_fixture(FLOOR)
    rig.spawn("Char1", "walker")
    rig.add_machine("Machine", IN_FRONT_OF_THE_HEAD)
    rig.give("Char1", a)
    rig.run_physics()
    rig.wait("str(use_ray_target(\"Char1\")) == %s" % gd(str(STEER_AREA)),
             "the use ray of Char1 hits the machine's steering area", peers=[a])
    rig.clear_calls()

    for presses in (1, 2):
        # Client 1 presses "use" and holds it for a few frames before it lets go.
        pressed_in = a.run('press("use")', "frame()")
        rig.wait("frame() >= %d" % (pressed_in + HELD_FRAMES), "\"use\" held for %d frames" % HELD_FRAMES,
                 peers=[a])
        a.run('release("use")')
        rig.settle()

        t.row = "after %d press(es)" % presses
        t.calls(rig.server, [control_request(a)] * presses, methods=["_call_on_server"], with_sender=True,
                what="control requests")
        t.calls(a, ["get_client_id()"] * presses, methods=["get_client_id"], what="asks for its id")
        for client in rig.clients:
            t.calls(client, [], methods=["_call_on_server"])
        # Asking is not getting: the character controls no machine yet.
        t.equal(a, "controlling_machine of Char1", False, a.call("Char1", "get_init_info")["controlling_machine"])


def carries(rig):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    return [
        # what, the peer whose copy gives the init info, the peer whose copy takes it, whether the
        # giving and the taking copy control a machine
        ("the owner's copy to another client's, the giver at a machine", a, b, True, False),
        ("the server's copy to the owner's, the taker at a machine", server, a, False, True),
    ]


def test_init_info_carried_to_another_peer_gives_its_copy_the_same_state(rig, t):
    for what, giver, taker, giver_controls, taker_controls in carries(rig):
        rig.begin_case()
        t.row = what
        rig.spawn("Char1")
        rig.give("Char1", rig.clients[0])
        # The giving copy in a state of its own; the taking copy as it was set up.
        giver.run('ch("Char1").set("team", "BLUE")', 'ch("Char1").set("health", 55)',
                  'ch("Char1").set("linear_velocity", Vector3(1, 2, 3))',
                  'ch("Char1").set("angular_velocity", Vector3(0, 0.5, 0))',
                  'ch("Char1").get_node("Nametag").set_text("Red Leader")')
        for peer, controls in ((giver, giver_controls), (taker, taker_controls)):
            if controls:
                peer.run('give_machine("Char1")')
        taker_before = taker.call("Char1", "get_init_info")

        info = giver.call("Char1", "get_init_info")
        t.equal(giver, "init info keys", INIT_KEYS, list(info))
        taker.run("ch(\"Char1\").mp_init(%s)" % gd(info))

        # The taking copy now gives the same init info, except for its own machine control.
        expected = dict(info, controlling_machine=taker_controls)
        t.equal(taker, "init info after mp_init (before it was %s)" % fmt(taker_before), expected,
                taker.call("Char1", "get_init_info"))
        t.state(taker, "Char1", health=55, velocity=Vec3((1.0, 2.0, 3.0)), angular_velocity=Vec3((0.0, 0.5, 0.0)),
                tag_text="Red Leader", master=rig.clients[0].id)
        t.equal(taker, "team of Char1", "BLUE", taker.run('ch("Char1").get("team")'))
