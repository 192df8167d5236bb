"""Setting up a character: what each copy finds when it gets ready, and scenes and worlds that
lack something. Most cases run on client 1 alone: a character spawned there has no other copy."""

from mp_driver import NodePath, world_path

C1 = world_path("Characters", "Char1")
# The calls of the world contract; the rig's own notes (camera moves, tag visibility) aside.
WORLD_METHODS = ["get_cam", "get_client_id", "is_chatting_f", "get_players_info", "set_player_char",
                 "_call_on_server", "game_killsound", "game_hitsound", "update_characters"]


def test_every_copy_finds_its_nodes_adds_its_weapon_and_asks_for_the_camera(rig, t):
    rig.spawn("Char1")
    for peer in rig.peers:
        t.state(peer, "Char1", head=[C1 + "/Neck/Head", "Spatial"], neck=[C1 + "/Neck", "Spatial"], weapons=1)
        t.calls(peer, ["get_cam()"])


# variant of the character scene (see rig.gd's spawn), what get_head() gives
VARIANTS = [
    ("", "Spatial"),
    ("no_nav", "Spatial"),
    ("camera_head", "Camera"),
]


def test_a_character_without_navigation_agent_or_with_a_camera_as_head_sets_up_fully(rig, t):
    a = rig.clients[0]
    for i, (variant, head_class) in enumerate(VARIANTS):
        name = "Char%d" % (i + 1)
        here = world_path("Characters", name)
        rig.spawn(name, variant, on=[a])
        t.row = variant or "the plain character"
        t.state(a, name, head=[here + "/Neck/Head", head_class], neck=[here + "/Neck", "Spatial"], weapons=1)
    t.row = ""
    t.calls(a, ["get_cam()"] * len(VARIANTS))
    t.errors(rig, a, 0, "_ready")


def test_a_camera_as_head_carries_the_camera(rig, t):
    a = rig.clients[0]
    rig.spawn("Char1", "camera_head", on=[a])
    a.call("Char1", "set_net_owner", a.id)
    t.equal(a, "the camera's parent", C1 + "/Neck/Head", a.camera_parent())


def test_a_name_tag_of_another_class_is_skipped_with_an_error(rig, t):
    a = rig.clients[0]
    rig.spawn("Char1", "spatial_tag", on=[a])
    t.state(a, "Char1", head=[C1 + "/Neck/Head", "Spatial"], weapons=1)
    t.errors(rig, a, None, "Nametag")
    rig.clear_calls([a])

    a.call("Char1", "set_net_owner", a.id)
    # Only the name tag's steps are skipped (whether its text is still asked for is left open).
    t.state(a, "Char1", master=a.id, is_player=True)
    t.calls(a, ["get_client_id()", "set_player_char(%s)" % C1, "camera_entered(%s/Neck/Head)" % C1,
                "update_characters()"], methods=["get_client_id", "set_player_char", "camera_entered",
                                                 "update_characters"])


def test_a_world_that_is_not_a_child_of_the_root_is_not_found(rig, t):
    a = rig.clients[0]
    a.run("move_world_off_root()")
    rig.spawn("Char1", on=[a])
    here = NodePath("/root/Elsewhere/GAMEWORLD/Characters/Char1")
    t.state(a, "Char1", head=[here + "/Neck/Head", "Spatial"], weapons=1)
    t.calls(a, [], methods=WORLD_METHODS, what="calls to the world that is not under the root")
    t.errors(rig, a, None, "_ready")

    # Without a world the character still takes its owner; the world's steps are skipped.
    a.call("Char1", "set_net_owner", a.id)
    t.state(a, "Char1", master=a.id)
    t.calls(a, [], methods=WORLD_METHODS, what="calls to the world that is not under the root")
    t.errors(rig, a, None, "set_net_owner")


def test_a_world_without_the_contracts_methods_costs_an_error_not_a_crash(rig, t):
    a = rig.clients[0]
    a.run("use_bare_world()")
    rig.spawn("Char1", on=[a])
    t.state(a, "Char1", head=[C1 + "/Neck/Head", "Spatial"], weapons=1)
    t.errors(rig, a, None, "get_cam")

    a.call("Char1", "set_net_owner", a.id)
    t.state(a, "Char1", master=a.id)
    t.errors(rig, a, None, "get_client_id")


def test_two_characters_on_one_peer_share_the_worlds_camera(rig, t):
    a = rig.clients[0]
    rig.spawn("Char1", on=[a])
    rig.spawn("Char2", origin=(3.0, 0.0, 0.0), on=[a])
    t.calls(a, ["get_cam()", "get_cam()"])

    for name in ("Char1", "Char2"):
        a.call(name, "set_net_owner", a.id)
        t.equal(a, "the camera's parent once %s is its player's" % name,
                world_path("Characters", name, "Neck", "Head"), a.camera_parent())


def test_a_world_that_hands_out_no_camera(rig, t):
    a = rig.clients[0]
    a.run('set_world("hands_out_cam", false)')
    rig.spawn("Char1", on=[a])
    rig.clear_calls([a])

    a.call("Char1", "set_net_owner", a.id)
    # Only the camera's step is skipped.
    t.state(a, "Char1", master=a.id, is_player=True, tag_visible=False)
    t.calls(a, ["get_players_info(%d, 0)" % a.id, "get_client_id()", "nametag_visible(%s, false)" % C1,
                "set_player_char(%s)" % C1, "update_characters()"])
    t.equal(a, "the camera's parent", world_path(), a.camera_parent())
    t.errors(rig, a, None, "set_net_owner")
