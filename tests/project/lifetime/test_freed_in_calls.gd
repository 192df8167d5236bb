# The library calls the game's scripts by name (the world's, a ladder's), and such a script may
# free a node that the library holds across the call. A node gone after the call counts as
# missing, with its error line, as a node freed at any other time. A fault here would end the
# run, so tests/run_lifetime_tests.sh runs each row in an engine process of its own.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const LadderDouble := preload("res://lib/ladder_double.gd")

const CHARACTER := "/root/Fixture/Character"
const LADDER := "res://scenes/movement/ladder.tscn"
const FRAMES := 4

# [what, the network role, whose method frees the node ("world" or "ladder"), that method, the
# node that it frees (a path from the world or the ladder), what the character does, the texts
# of the error lines]. The role is "server" (peer 1 alone) or "client" (a client whose world says
# that the local peer is 1, so that set_net_owner(1) gives it the character).
const ROWS := [
	["the world's get_players_info frees the name tag", "server", "world", "get_players_info",
		CHARACTER + "/Nametag", "set_net_owner(7)",
		[CHARACTER + ": its name tag has been freed; it is no longer used"]],
	["the world's get_client_id frees the name tag on a client", "client", "world", "get_client_id",
		CHARACTER + "/Nametag", "set_net_owner(1)",
		[CHARACTER + ": its name tag has been freed; it is no longer used"]],
	["the ladder's get_climb_scalar frees the tracker", "server", "ladder", "get_climb_scalar",
		"Character", "climb",
		["the ladder tracker was freed during the climb"]],
	["the ladder's get_nearest_point_to_route frees the tracker", "server", "ladder", "get_nearest_point_to_route",
		"Character", "mount",
		["mount_ladder: the ladder's get_nearest_point_to_route freed the tracker"]],
]


func test_a_node_that_a_script_frees_during_a_library_call_counts_as_missing():
	for row in rows_to_run(ROWS):
		yield(_run_freed_in_call(row), "completed")


func _run_freed_in_call(row: Array) -> void:
	var what: String = row[0]
	var rig = CharacterRig.new(self)
	yield(rig.start_as(row[1]), "completed")
	var character: RigidBody = rig.add_character(Vector3(0, 0.06, 0))
	yield(rig.frames(1), "completed")
	var ladder: Spatial
	if row[2] == "ladder":
		ladder = load(LADDER).instance()
		ladder.set_script(LadderDouble)
		fixture.add_child(ladder)
		character.translation = ladder.to_global(Vector3(0, 1, 2))
		ladder.frees_on_call[row[3]] = row[4]
	else:
		rig.world.frees_on_call[row[3]] = row[4]
	for text in row[6]:
		expect_engine_error(text)

	match row[5]:
		"set_net_owner(7)":
			character.set_net_owner(7)
			expect_eq(character.get_network_master(), 7, what + ": the network master")
		"set_net_owner(1)":
			character.set_net_owner(1)
			expect_true(character.is_player, what + ": the character is the local user's")
		"climb":
			character.is_player = true
			character.mount_ladder(ladder)
			rig.press("move_forward")
			yield(rig.frames(FRAMES), "completed")
			expect_eq(character.gravity_scale, 1.0, what + ": gravity scale, the climb over")
		"mount":
			character.mount_ladder(ladder)
			expect_eq(character.gravity_scale, 1.0, what + ": gravity scale, no climb begun")
			yield(rig.frames(FRAMES), "completed")
	yield(rig.frames(FRAMES), "completed")
	yield(renew_fixture(), "completed")

