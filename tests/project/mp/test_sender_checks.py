"""The remote methods check who sent them. A peer that may not make a call is ignored by every
copy that receives it (its own copy too, for the methods that also run on the sender), and each
such copy writes one ERROR line naming the method and the sender; what the game legitimately
sends keeps working. A call with an argument that no sender may give (a NaN for an integer, a
peer's collection where a text belongs, an owner id beyond 32 bits) is refused the same way,
before anything converts it.

Unless a case says otherwise client 1 owns Char1 (given by the server) when the call is made."""

from mp_driver import MOVED, VELOCITY, Expr, Vec3, Xform, check_refused_rpc, fmt, gd, receivers

NAN, INF = float("nan"), float("inf")
# The character scene's mass is 1: an impulse becomes the body's velocity as it is.
IMPULSE = Vec3((0.0, 0.0, 4.0))
FIELDS = ["exists", "health", "master", "is_player", "tag_text", "tag_visible", "transform", "velocity",
          "body_velocity"]
# A value that the engine turns into text in time that grows faster than its size.
BYTES = Expr("bytes(64)")


def refusals(rig):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]

    def from_(peer):
        return "refused a call from peer %d" % peer.id

    return [
        # what, sender, method, arguments, texts of the one ERROR line of every receiver
        ("client 2 moves client 1's character", b, "set_phys_transform", [MOVED, VELOCITY], [from_(b)]),
        ("the server moves client 1's character", server, "set_phys_transform", [MOVED, VELOCITY], [from_(server)]),
        ("client 2 takes client 1's character", b, "set_net_owner", [b.id], [from_(b)]),
        ("client 1 gives its character to client 2", a, "set_net_owner", [b.id], [from_(a)]),
        ("client 2 removes client 1's character", b, "remove_dead_character", [], [from_(b)]),
        ("client 2 damages client 1's character and blames the server", b, "damage", [10, "test", [1, "server"], ""],
         [from_(b)]),
        ("client 2 damages client 1's character and blames client 1", b, "damage",
         [10, "test", [a.id, "player_%d" % a.id], ""], [from_(b)]),
        ("client 2 pushes client 1's character", b, "net_apply_impulse", [IMPULSE], [from_(b)]),
        # arguments that no sender may give
        ("client 2 damages client 1's character as itself by NaN", b, "damage", [NAN, "test", [b.id, "player"], ""],
         [from_(b), "argument 1", "float", "NaN"]),
        ("the server damages client 1's character by NaN", server, "damage", [NAN, "test", [1, "Davy Jones"], ""],
         [from_(server), "argument 1", "float", "NaN"]),
        ("client 2 damages as itself with a PoolByteArray for the type", b, "damage",
         [10, BYTES, [b.id, "player"], ""], [from_(b), "argument 2", "PoolByteArray"]),
        ("client 2 damages as itself with a Dictionary for the extra text", b, "damage",
         [10, "test", [b.id, "player"], {"a": 1}], [from_(b), "argument 4", "Dictionary"]),
        ("client 2 damages as itself with an Array for the extra text", b, "damage",
         [10, "test", [b.id, "player"], [1, 2]], [from_(b), "argument 4", "Array"]),
        ("the server damages with a PoolStringArray for the extra text", server, "damage",
         [10, "test", [1, "Davy Jones"], Expr('PoolStringArray(["a"])')], [from_(server), "PoolStringArray"]),
        ("client 2 names itself the shooter with a PoolByteArray for its name", b, "damage",
         [10, "test", [b.id, BYTES], ""], [from_(b), "shooter's name", "PoolByteArray"]),
        ("the server names a shooter with a Dictionary for its name", server, "damage",
         [10, "test", [b.id, {"a": 1}], ""], [from_(server), "shooter's name", "Dictionary"]),
        ("the server gives client 1's character to a PoolByteArray", server, "set_net_owner", [BYTES],
         ["is no peer id", "a value of type PoolByteArray"]),
        ("the server gives client 1's character to peer 4294967296", server, "set_net_owner", [2 ** 32],
         ["4294967296 is no peer id"]),
        ("the server gives client 1's character to peer 4294967295", server, "set_net_owner", [2 ** 32 - 1],
         ["4294967295 is no peer id"]),
        ("the server gives client 1's character to peer 1e10", server, "set_net_owner", [1e10], ["is no peer id"]),
    ]


def test_a_call_that_may_not_be_made_changes_nothing(rig, t):
    for what, sender, method, args, texts in refusals(rig):
        check_refused_rpc(rig, t, what, sender, method, args, FIELDS, texts)


def accepted(rig):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    return [
        # what, sender, method, arguments, the field that changes on every copy but the sender's
        # when the method is not one that runs on the sender, and its new value
        ("client 1 moves its own character", a, "set_phys_transform", [MOVED, VELOCITY], "transform", MOVED),
        # a character scaled from 0.01 to 100 is a rigid body still
        ("client 1 moves its own character, scaled by 100", a, "set_phys_transform",
         [scaled(MOVED, 100.0), VELOCITY], "transform", scaled(MOVED, 100.0)),
        ("client 1 moves its own character, scaled by 0.01", a, "set_phys_transform",
         [scaled(MOVED, 0.01), VELOCITY], "transform", scaled(MOVED, 0.01)),
        ("client 1 moves its own character far out, fast", a, "set_phys_transform",
         [Xform(MOVED[:9] + (1e6, -1e6, 0.0)), Vec3((1e5, 0.0, -1e5))], "velocity", Vec3((1e5, 0.0, -1e5))),
        ("client 1 hands its character back", a, "set_net_owner", [1], "master", 1),
        ("the server gives client 1's character to client 2", server, "set_net_owner", [b.id], "master", b.id),
        ("client 1 removes its character", a, "remove_dead_character", [], "exists", False),
        ("the server removes client 1's character", server, "remove_dead_character", [], "exists", False),
        ("client 2 damages client 1's character as itself", b, "damage", [10, "test", [b.id, "player"], ""],
         "health", 90),
        # a float amount saturates from its own value
        ("client 2 damages client 1's character as itself by 1e19", b, "damage", [1e19, "test", [b.id, "p"], ""],
         "health", 100 - 2147483647),
        ("the server damages client 1's character, naming client 2", server, "damage",
         [10, "test", [b.id, "player"], ""], "health", 90),
        ("client 1 damages its own character, naming client 2", a, "damage", [10, "test", [b.id, "player"], ""],
         "health", 90),
        ("client 1 pushes its own character", a, "net_apply_impulse", [IMPULSE], "body_velocity", IMPULSE),
        ("the server pushes client 1's character", server, "net_apply_impulse", [IMPULSE], "body_velocity", IMPULSE),
    ]


# The engine's text of a PoolByteArray of this size stopped a peer's main loop for about 30 s.
HUGE_BYTES = 400000


# One packet with a huge collection where a text belongs: the server refuses it before anything
# converts it. The longest gap between two of the server's frames around the call is printed as
# a measurement (speed is judged by the benchmark, never here).
def test_one_packet_with_a_huge_collection_for_a_text_is_refused_without_converting_it(rig, t):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    huge = Expr("bytes(%d)" % HUGE_BYTES)
    # what, arguments of damage, texts of the server's one ERROR line
    for what, args, texts in [
        ("for the type", [10, huge, [b.id, "player"], ""], ["argument 2", "PoolByteArray"]),
        ("for the shooter's name", [10, "test", [b.id, huge], ""], ["shooter's name", "PoolByteArray"]),
    ]:
        rig.begin_case()
        t.row = "client 2 sends the server damage with %d bytes %s" % (HUGE_BYTES, what)
        rig.spawn_given("Char1", a)
        before = rig.all_states("Char1")

        server.run("reset_frame_gap()")
        b.run('ch("Char1").rpc_id(1, %s)' % ", ".join(gd(x) for x in ["damage"] + args))
        rig.settle()
        gap = server.run("longest_frame_gap_ms()")

        print("     %s: the server's longest frame gap around the call: %.1f ms" % (t.row, gap))
        t.unchanged(rig, "Char1", before, FIELDS)
        for peer in rig.peers:
            t.calls(peer, [])
        t.errors(rig, server, 1, "damage", "refused a call from peer %d" % b.id, *texts)
        for client in rig.clients:
            t.errors(rig, client, 0, "damage")


def scaled(xform, factor):
    return Xform(tuple(x * factor for x in xform[:9]) + tuple(xform[9:]))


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
