"""The remote methods check who sent them. A peer that may not make a call is ignored by every
copy that receives it (its own copy too, for the methods that also run on the sender), and each
such copy writes one ERROR line naming the method and the sender; what the game legitimately
sends keeps working.

Unless a case says otherwise client 1 owns Char1 (given by the server) when the call is made."""

from mp_driver import Vec3, Xform, fmt, gd

MOVED = Xform((0.0, 0.0, -1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 5.0, 2.0, 1.0))
VELOCITY = Vec3((1.0, 2.0, 3.0))
# The character scene's mass is 1: an impulse becomes the body's velocity as it is.
IMPULSE = Vec3((0.0, 0.0, 4.0))
FIELDS = ["exists", "health", "master", "is_player", "tag_text", "tag_visible", "transform", "velocity",
          "body_velocity"]

# The methods that run on the sender too when sent by rpc.
ALSO_ON_SENDER = {"set_net_owner", "remove_dead_character", "damage", "net_apply_impulse"}


def receivers(rig, sender, method):
    return [p for p in rig.peers if p is not sender or method in ALSO_ON_SENDER]


def refusals(rig):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    return [
        # what, sender, method, arguments
        ("client 2 moves client 1's character", b, "set_phys_transform", [MOVED, VELOCITY]),
        ("the server moves client 1's character", server, "set_phys_transform", [MOVED, VELOCITY]),
        ("client 2 takes client 1's character", b, "set_net_owner", [b.id]),
        ("client 1 gives its character to client 2", a, "set_net_owner", [b.id]),
        ("client 2 removes client 1's character", b, "remove_dead_character", []),
        ("client 2 damages client 1's character and blames the server", b, "damage", [10, "test", [1, "server"], ""]),
        ("client 2 damages client 1's character and blames client 1", b, "damage",
         [10, "test", [a.id, "player_%d" % a.id], ""]),
        ("client 2 pushes client 1's character", b, "net_apply_impulse", [IMPULSE]),
    ]


def test_a_call_from_a_peer_that_may_not_make_it_changes_nothing(rig, t):
    for what, sender, method, args in refusals(rig):
        rig.begin_case()
        t.row = what
        rig.spawn_given("Char1", rig.clients[0])
        before = rig.all_states("Char1")

        sender.rpc("Char1", method, *args)
        rig.settle()

        t.unchanged(rig, "Char1", before, FIELDS)
        for peer in rig.peers:
            t.calls(peer, [])
        for peer in receivers(rig, sender, method):
            t.errors(rig, peer, 1, method, sender.id)


def accepted(rig):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    return [
        # what, sender, method, arguments, the field that changes on every copy but the sender's
        # when the method is not one that runs on the sender, and its new value
        ("client 1 moves its own character", a, "set_phys_transform", [MOVED, VELOCITY], "transform", MOVED),
        ("client 1 hands its character back", a, "set_net_owner", [1], "master", 1),
        ("the server gives client 1's character to client 2", server, "set_net_owner", [b.id], "master", b.id),
        ("client 1 removes its character", a, "remove_dead_character", [], "exists", False),
        ("the server removes client 1's character", server, "remove_dead_character", [], "exists", False),
        ("client 2 damages client 1's character as itself", b, "damage", [10, "test", [b.id, "player"], ""],
         "health", 90),
        ("the server damages client 1's character, naming client 2", server, "damage",
         [10, "test", [b.id, "player"], ""], "health", 90),
        ("client 1 damages its own character, naming client 2", a, "damage", [10, "test", [b.id, "player"], ""],
         "health", 90),
        ("client 1 pushes its own character", a, "net_apply_impulse", [IMPULSE], "body_velocity", IMPULSE),
        ("the server pushes client 1's character", server, "net_apply_impulse", [IMPULSE], "body_velocity", IMPULSE),
    ]


def test_the_legitimate_sender_is_obeyed(rig, t):
    for what, sender, method, args, field, value in accepted(rig):
        rig.begin_case()
        t.row = what
        rig.spawn_given("Char1", rig.clients[0])

        sender.rpc("Char1", method, *args)
        rig.settle()

        for peer in receivers(rig, sender, method):
            t.state(peer, "Char1", **{field: value})
        for peer in rig.peers:
            t.errors(rig, peer, 0, method, sender.id)


# Every method of PlayerController but its 5 remote ones, and every method of PlayerCam, each with
# arguments that would show if it ran (a second weapon, a changed health or owner, a moved camera,
# a world call, a pushed body, or the method's own error line).
NOT_REMOTE_CALLABLE = [
    # the node ("Char1" or the world's camera), method, arguments
    ("Char1", "_ready", []),
    ("Char1", "get_init_info", []),
    ("Char1", "mp_init", [{"health": 5}]),
    ("Char1", "_process", [0.016]),
    ("Char1", "initiate_use", []),
    ("Char1", "deselect_character", []),
    ("Char1", "take_control_of_machine", [None]),
    ("Char1", "lose_machine", []),
    ("Char1", "_physics_process", [0.016]),
    ("Char1", "on_floor_test", []),
    ("Char1", "_integrate_forces", [None]),
    ("Char1", "walk", [0.016]),
    ("Char1", "jump", []),
    ("Char1", "swim", [0.016]),
    ("Char1", "enter_water", []),
    ("Char1", "exit_water", []),
    ("Char1", "mount_ladder", [None]),
    ("Char1", "climb_ladder", [0.016]),
    ("Char1", "leave_ladder", []),
    ("Char1", "get_head", []),
    ("Char1", "get_neck", []),
    ("camera", "_ready", []),
    ("camera", "_input", [None]),
    ("camera", "attach", [None, "STATIC", "."]),
    ("camera", "mouse_firstperson", []),
    ("camera", "mouse_thirdperson", []),
    ("camera", "mouse_arm", []),
    ("camera", "mouse_freecam", []),
]

# Each property with a value that differs from what client 1's copy of Char1 has.
PROPERTIES = [("team", "BLUE"), ("health", 5), ("mouse_sensitivity", 1.0), ("FOV", 10.0), ("jump_height", 1.0),
              ("is_player", False), ("walk_speed", 1.0)]

NODES = {"Char1": 'ch("Char1")', "camera": "world.cam"}


def snapshot(peer):
    """What a call that ran would change on the peer: its copy of Char1 with every property, and the camera."""
    props = ", ".join('ch("Char1").get(%s)' % gd(name) for name, _ in PROPERTIES)
    got = peer.run('[state("Char1"), [%s], camera_path(), world.cam.transform]' % props)
    return dict(zip(["Char1", "the properties of Char1", "the camera's parent", "the camera's transform"], got))


def expect_unchanged(rig, t, before):
    for peer in rig.peers:
        after = snapshot(peer)
        for what, value in before[peer.name].items():
            t.equal(peer, what, value, after[what])
        t.calls(peer, [])


# A method that is no remote method is refused by the engine itself, whoever sends it: the
# engine's own error line on every receiver, and nothing of the method runs anywhere.
def test_a_method_that_is_not_remote_callable_does_not_run_on_any_peer(rig, t):
    for node, method, args in NOT_REMOTE_CALLABLE:
        rig.begin_case()
        t.row = "the server sends %s to %s by rpc" % (method, node)
        if node == "camera":
            # The camera stays under the world, at the same path on every peer.
            rig.spawn("Char1")
            rig.clear_calls()
        else:
            rig.spawn_given("Char1", rig.clients[0])
        before = {peer.name: snapshot(peer) for peer in rig.peers}

        rig.server.run("%s.rpc(%s)" % (NODES[node], ", ".join(gd(a) for a in [method] + args)))
        rig.settle()

        expect_unchanged(rig, t, before)
        for peer in rig.clients:
            t.errors(rig, peer, 1, "'%s'" % method, "not allowed")
        for peer in rig.peers:
            t.errors(rig, peer, 0, method + ":")


# No property is set by a remote set, whoever sends it.
def test_a_remote_set_of_a_property_changes_it_on_no_peer(rig, t):
    for name, value in PROPERTIES:
        rig.begin_case()
        t.row = "the server sets %s to %s by rset" % (name, fmt(value))
        rig.spawn_given("Char1", rig.clients[0])
        before = {peer.name: snapshot(peer) for peer in rig.peers}

        rig.server.rset("Char1", name, value)
        rig.settle()

        expect_unchanged(rig, t, before)
        for peer in rig.clients:
            t.errors(rig, peer, 1, "'%s'" % name, "not allowed")


# The engine keeps the sender of the remote call that it is running for everything that call
# runs. A game's handler of a client's request (the server's `_call_on_server`) that makes a
# plain call is judged as that client; through rpc, the server's own copy runs it as peer 1.
def test_inside_a_remote_handler_a_plain_call_is_the_clients_and_an_rpc_the_servers(rig, t):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    # through rpc, the network master after, the refusals on the server, the server's world record
    for through_rpc, master, refusals, server_calls in [
        (False, a.id, 1, []),
        (True, b.id, 0, ["get_players_info(%d, 0) from 1" % b.id]),
    ]:
        rig.begin_case()
        t.row = "the server answers client 2 " + ("through rpc" if through_rpc else "with a plain call")
        rig.spawn_given("Char1", rig.clients[0])

        # Client 2 asks the server for client 1's character.
        b.run("ask_server(%s)" % ", ".join(gd(x) for x in ["Char1", "set_net_owner", [b.id], through_rpc]))
        rig.settle()

        for peer in rig.peers:
            t.state(peer, "Char1", master=master)
        t.errors(rig, server, refusals, "set_net_owner", "refused a call from peer %d" % b.id)
        t.calls(server, server_calls, with_sender=True)
