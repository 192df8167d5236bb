"""The remote methods check who sent them. A peer that may not make a call is ignored by every
copy that receives it (its own copy too, for the methods that also run on the sender), and each
such copy writes one ERROR line naming the method and the sender; what the game legitimately
sends keeps working.

In every case client 1 owns Char1 (given by the server) when the call is made."""

from mp_driver import Vec3, Xform

MOVED = Xform((0.0, 0.0, -1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 5.0, 2.0, 1.0))
VELOCITY = Vec3((1.0, 2.0, 3.0))
FIELDS = ["exists", "health", "master", "is_player", "tag_text", "tag_visible", "transform", "velocity"]

# The methods that run on the sender too when sent by rpc.
ALSO_ON_SENDER = {"set_net_owner", "remove_dead_character", "damage"}


def given_to_client_1(rig):
    rig.spawn("Char1")
    rig.give("Char1", rig.clients[0])
    rig.clear_calls()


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
    ]


def test_a_call_from_a_peer_that_may_not_make_it_changes_nothing(rig, t):
    for what, sender, method, args in refusals(rig):
        rig.begin_case()
        t.row = what
        given_to_client_1(rig)
        before = rig.all_states("Char1")

        sender.rpc("Char1", method, *args)
        rig.settle()

        for peer in rig.peers:
            after = peer.state("Char1")
            for field in FIELDS:
                t.equal(peer, field.replace("_", " ") + " of Char1", before[peer.name].get(field), after.get(field))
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
    ]


def test_the_legitimate_sender_is_obeyed(rig, t):
    for what, sender, method, args, field, value in accepted(rig):
        rig.begin_case()
        t.row = what
        given_to_client_1(rig)

        sender.rpc("Char1", method, *args)
        rig.settle()

        for peer in receivers(rig, sender, method):
            t.state(peer, "Char1", **{field: value})
        for peer in rig.peers:
            t.errors(rig, peer, 0, method, sender.id)


def not_remote_callable(rig):
    server = rig.server
    return [
        # what, method, arguments, the field that would change if the call ran
        ("the server applies an init info by rpc", "mp_init", [{"health": 5}], "health"),
        ("the server asks for the hand-back by rpc", "deselect_character", [], "master"),
    ]


# A method that is no remote method is refused by the engine itself, whoever sends it.
def test_a_method_that_is_not_remote_callable_does_not_run_on_any_peer(rig, t):
    for what, method, args, field in not_remote_callable(rig):
        rig.begin_case()
        t.row = what
        given_to_client_1(rig)
        before = rig.all_states("Char1")

        rig.server.rpc("Char1", method, *args)
        rig.settle()

        for peer in rig.clients:
            t.equal(peer, field + " of Char1", before[peer.name].get(field), peer.state("Char1").get(field))
            t.calls(peer, [])
            t.errors(rig, peer, None, method)
