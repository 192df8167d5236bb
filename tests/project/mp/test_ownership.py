"""Who drives a character, over the network: set_net_owner on the owning client, another client
and the server; the hand-back; removal; the master's state updates; impulses.

The peers: the server (peer 1), client 1 and client 2. The world answers get_players_info with
"player_<id>"; its record shows the calls each peer's copy made, in order."""

from mp_driver import Vec3, Xform, world_path

C1 = world_path("Characters", "Char1")
HEAD1 = C1 + "/Neck/Head"
DEFAULTCAM = world_path("DEFAULTCAM")
WORLD = world_path()
MACHINE1 = world_path("Machines", "MachineOfChar1")

IDENTITY = Xform((1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0))
# Turned a quarter about Y and moved.
MOVED = Xform((0.0, 0.0, -1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 5.0, 2.0, 1.0))
ZERO = Vec3((0.0, 0.0, 0.0))


def player(peer):
    return "player_%d" % peer.id


def test_the_server_gives_a_character_to_a_client(rig, t):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    rig.spawn("Char1")
    # On the server is_player and the tag's visibility belong to the game: they must stay.
    server.set("Char1", "is_player", True)
    server.run('ch("Char1").get_node("Nametag").hide()')
    rig.clear_calls()

    server.rpc("Char1", "set_net_owner", a.id)
    rig.settle()

    t.state(a, "Char1", master=a.id, is_player=True, tag_visible=False, tag_text=player(a))
    t.calls(a, ["get_players_info(%d, 0)" % a.id, "get_client_id()", "nametag_visible(%s, false)" % C1,
                "set_player_char(%s)" % C1, "camera_entered(%s)" % HEAD1, "update_characters()"])

    t.state(b, "Char1", master=a.id, is_player=False, tag_visible=True, tag_text=player(a))
    t.calls(b, ["get_players_info(%d, 0)" % a.id, "get_client_id()", "update_characters()"])
    t.equal(b, "the camera's parent", WORLD, b.camera_parent())

    t.state(server, "Char1", master=a.id, is_player=True, tag_visible=False, tag_text=player(a))
    t.calls(server, ["get_players_info(%d, 0)" % a.id])
    t.equal(server, "the camera's parent", WORLD, server.camera_parent())


def test_the_server_gives_a_character_to_itself(rig, t):
    server, a = rig.server, rig.clients[0]
    rig.spawn("Char1")
    # Every copy as a previous owner left it.
    for peer in rig.peers:
        peer.run('ch("Char1").set_network_master(%d)' % a.id, 'ch("Char1").get_node("Nametag").set_text("old")',
                 'ch("Char1").get_node("Nametag").hide()')
        peer.set("Char1", "is_player", True)
    rig.clear_calls()

    server.rpc("Char1", "set_net_owner", 1)
    rig.settle()

    for client in rig.clients:
        t.state(client, "Char1", master=1, is_player=False, tag_visible=True, tag_text="")
        t.calls(client, ["get_client_id()", "nametag_visible(%s, true)" % C1, "update_characters()"])
    t.state(server, "Char1", master=1, is_player=True, tag_visible=False, tag_text="")
    t.calls(server, [])


def test_the_same_owner_twice_repeats_every_call(rig, t):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    rig.spawn("Char1")
    rig.clear_calls()

    server.rpc("Char1", "set_net_owner", a.id)
    server.rpc("Char1", "set_net_owner", a.id)
    rig.settle()

    once = ["get_players_info(%d, 0)" % a.id, "get_client_id()", "set_player_char(%s)" % C1,
            "camera_entered(%s)" % HEAD1, "update_characters()"]
    # The tag is hidden once: the second hide changes nothing, so it is not seen.
    t.calls(a, once + once, methods=["get_players_info", "get_client_id", "set_player_char", "camera_entered",
                                     "update_characters"])
    t.state(a, "Char1", master=a.id, is_player=True, tag_visible=False)
    t.equal(a, "the camera's parent", HEAD1, a.camera_parent())
    t.calls(b, ["get_players_info(%d, 0)" % a.id, "get_client_id()", "update_characters()"] * 2)
    t.calls(server, ["get_players_info(%d, 0)" % a.id] * 2)


def test_a_new_owner_leaves_the_old_owners_camera_where_it_is(rig, t):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    rig.spawn("Char1")
    rig.give("Char1", a)
    rig.clear_calls()

    server.rpc("Char1", "set_net_owner", b.id)
    rig.settle()

    t.state(a, "Char1", master=b.id, is_player=False, tag_visible=True, tag_text=player(b))
    t.calls(a, ["get_players_info(%d, 0)" % b.id, "get_client_id()", "nametag_visible(%s, true)" % C1,
                "update_characters()"])
    t.equal(a, "the camera's parent", HEAD1, a.camera_parent())
    t.state(b, "Char1", master=b.id, is_player=True, tag_visible=False, tag_text=player(b))
    t.equal(b, "the camera's parent", HEAD1, b.camera_parent())


def test_the_owning_client_hands_the_character_back(rig, t):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    rig.spawn("Char1")
    rig.give("Char1", a)
    rig.clear_calls()

    a.call("Char1", "deselect_character")
    rig.settle()

    # deselect_character, then the hand-back's set_net_owner(1) on this peer.
    t.calls(a, ['set_player_char("NULL")', "get_client_id()", "camera_entered(%s)" % DEFAULTCAM,
                "get_client_id()", "nametag_visible(%s, true)" % C1, "update_characters()"])
    t.state(a, "Char1", master=1, is_player=False, tag_visible=True, tag_text="")
    t.calls(b, ["get_client_id() from %d" % a.id, "update_characters() from %d" % a.id], with_sender=True)
    t.state(b, "Char1", master=1, is_player=False, tag_text="")
    t.calls(server, [])
    t.state(server, "Char1", master=1, tag_text="")


def test_deselect_on_a_copy_that_is_not_the_master_does_nothing(rig, t):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    rig.spawn("Char1")
    rig.give("Char1", a)
    rig.clear_calls()

    b.call("Char1", "deselect_character")
    server.call("Char1", "deselect_character")
    rig.settle()

    for peer in rig.peers:
        t.calls(peer, [])
        t.state(peer, "Char1", master=a.id)


def test_the_server_hands_back_its_own_character_without_moving_the_camera(rig, t):
    server = rig.server
    rig.spawn("Char1")
    rig.clear_calls()

    server.call("Char1", "deselect_character")
    rig.settle()

    t.calls(server, ['set_player_char("NULL")', "get_client_id()"])
    t.equal(server, "the camera's parent", WORLD, server.camera_parent())
    for client in rig.clients:
        t.calls(client, ["get_client_id() from 1", "update_characters() from 1"], with_sender=True)
        t.state(client, "Char1", master=1)


def removal(rig, t, remover, with_machine):
    """Client 1 owns Char1; `remover` sends remove_dead_character to every peer."""
    a = rig.clients[0]
    rig.spawn("Char1")
    rig.give("Char1", a)
    if with_machine:
        for peer in rig.peers:
            peer.run('give_machine("Char1")')
    rig.clear_calls()

    remover.rpc("Char1", "remove_dead_character")
    rig.settle()

    for peer in rig.peers:
        t.state(peer, "Char1", exists=False)
    # The master lets go of its machine, hands the character back and parks the camera.
    released = ["relinquish_control(%s)" % MACHINE1] if with_machine else []
    t.calls(a, released + ['set_player_char("NULL")', "get_client_id()", "camera_entered(%s)" % DEFAULTCAM,
                           "get_client_id()", "nametag_visible(%s, true)" % C1, "update_characters()"])
    t.equal(a, "the camera's parent", DEFAULTCAM, a.camera_parent())
    for peer in rig.peers[:1] + rig.clients[1:]:
        t.calls(peer, [], methods=["relinquish_control", "set_player_char"])


def test_the_owner_removes_its_character_and_only_it_releases_the_machine(rig, t):
    removal(rig, t, rig.clients[0], with_machine=True)


def test_the_server_removes_a_clients_character_without_a_machine(rig, t):
    removal(rig, t, rig.server, with_machine=False)


def test_a_client_plays_its_next_character_after_its_old_one_went_to_another_owner_and_was_removed(rig, t):
    """Client 1's camera stays on Char1's head when the server gives Char1 away; when the server
    then removes Char1, client 1 parks the camera at DEFAULTCAM before its copy goes, and the next
    character that the server gives it carries the camera on its head."""
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    head2 = world_path("Characters", "Char2") + "/Neck/Head"
    for new_owner in (b, server):
        rig.begin_case()
        t.row = "Char1 given to %s" % new_owner
        rig.spawn("Char1")
        rig.spawn("Char2")
        rig.give("Char1", a)
        server.rpc("Char1", "set_net_owner", new_owner.id)
        rig.settle()
        t.equal(a, "the camera's parent once Char1 has a new owner", HEAD1, a.camera_parent())

        server.rpc("Char1", "remove_dead_character")
        rig.settle()
        t.equal(a, "the camera's parent once Char1 is removed", DEFAULTCAM, a.camera_parent())

        rig.give("Char2", a)
        t.state(a, "Char2", master=a.id, is_player=True)
        t.equal(a, "the camera's parent once client 1 has Char2", head2, a.camera_parent())


def test_the_servers_respawn_rpcs_in_one_frame_leave_the_camera_where_its_last_attach_sends_it(rig, t):
    """The server sends three rpcs back to back, which client 1 runs in one frame, before its
    camera's deferred move: give client 1 `new`, give Char1 to client 2, remove Char1. The
    removal judges by where the camera is going, not where it hangs: it stays on Char2's head
    when Char2 is the new character, and it is parked at DEFAULTCAM, not freed with Char1, when
    Char1 was the one given to client 1 first."""
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    head2 = world_path("Characters", "Char2") + "/Neck/Head"
    # [what, the character that client 1 plays before, the one it gets, where its camera ends]
    for what, before, new, expected in (
        ("the respawn order: give the new one, remove the old", "Char1", "Char2", head2),
        ("the removed character is the one just given", None, "Char1", DEFAULTCAM),
    ):
        rig.begin_case()
        t.row = what
        rig.spawn("Char1")
        rig.spawn("Char2")
        if before is not None:
            rig.give(before, a)
        server.run('ch("%s").rpc("set_net_owner", %d)' % (new, a.id),
                   'ch("Char1").rpc("set_net_owner", %d)' % b.id,
                   'ch("Char1").rpc("remove_dead_character")')
        rig.settle()
        t.state(a, "Char1", exists=False)
        t.equal(a, "the camera's parent", expected, a.camera_parent())


def test_a_state_update_from_the_master_moves_every_other_copy(rig, t):
    a = rig.clients[0]
    rig.spawn("Char1")
    rig.give("Char1", a)
    spin = Vec3((0.0, 1.0, 0.0))
    for peer in rig.peers:
        peer.set("Char1", "angular_velocity", spin)
    velocity = Vec3((1.0, 2.0, 3.0))

    a.rpc("Char1", "set_phys_transform", MOVED, velocity)
    rig.settle()

    for peer in rig.peers:
        if peer is a:
            t.state(peer, "Char1", transform=IDENTITY, velocity=ZERO, angular_velocity=spin)
        else:
            t.state(peer, "Char1", transform=MOVED, velocity=velocity, angular_velocity=spin)


def test_an_impulse_sent_by_rpc_acts_once_on_every_copy(rig, t):
    server, a = rig.server, rig.clients[0]
    rig.spawn("Char1")
    rig.spawn("Char2", origin=(3.0, 0.0, 0.0))
    rig.give("Char2", a)

    # (sender, character, impulse): the server pushes its own character, client 1 its own.
    pushes = [(server, "Char1", Vec3((0.0, 0.0, 4.0))), (a, "Char2", Vec3((2.0, 0.0, 0.0)))]
    for sender, char, impulse in pushes:
        sender.rpc(char, "net_apply_impulse", impulse)
    rig.settle()

    for sender, char, impulse in pushes:
        t.row = "%s pushes %s" % (sender, char)
        for peer in rig.peers:
            mass = peer.state(char)["mass"]
            t.state(peer, char, body_velocity=Vec3(x / mass for x in impulse))
