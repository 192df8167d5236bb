# The nodes that a character keeps from its _ready (its name tag, neck, head and use ray, the
# world and the world's camera) belong to the game, which may free them at any time. A character
# that then goes on must not reach the freed node: what needs it is skipped with an error line,
# as if the node had been missing, and get_head / get_neck give null. A fault here would take
# the engine down, so tests/run_lifetime_tests.sh runs each row in an engine process of its own.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")

const CHARACTER := "/root/Fixture/Character"
# The frames that a row lets the character run after the node has gone.
const FRAMES := 4

# [what, the node that the game frees, the network role, what the character does then, the texts
# of the error lines that this costs]. The node is a path under the character, or "world" or
# "camera" (the world's camera). The role is "server" (peer 1 alone, the master of every node)
# or "client" (a peer other than 1 whose world says that the local peer is 1, so that
# set_net_owner(1) hands it the camera).
const ROWS := [
	["a freed name tag, then set_net_owner(1)", "Nametag", "server", "set_net_owner",
		[CHARACTER + ": its name tag has been freed; it is no longer used"]],
	["a freed name tag, then mp_init", "Nametag", "server", "mp_init",
		["mp_init: the character has no name tag to show the text on"]],
	["a freed neck, then walking", "Neck", "server", "walk",
		["walk: the character has no head \"Neck/Head\""]],
	["a freed use ray, then initiate_use", "Neck/Head/UseRay", "server", "initiate_use",
		["initiate_use: the character has no use ray \"Neck/Head/UseRay\""]],
	["a freed world camera, then lose_machine", "camera", "server", "lose_machine",
		["lose_machine: the world handed out no camera, or it has been freed"]],
	["a freed world camera, then deselect_character", "camera", "server", "deselect_character",
		["deselect_character: the world handed out no camera, or it has been freed"]],
	["a freed world camera, then another character's set_net_owner(1)", "camera", "client", "other set_net_owner",
		["set_net_owner: the world handed out no camera, or it has been freed"]],
	["a freed world, then _process", "world", "server", "process",
		["_process: the character has no world node; its input is not read"]],
	["a freed world, then set_net_owner(1)", "world", "server", "set_net_owner",
		["set_net_owner: the character has no world node"]],
	["a freed world, then a death", "world", "server", "die",
		["damage: the character has no world node"]],
]


func test_a_character_does_not_use_a_node_that_the_game_freed():
	for row in rows_to_run(ROWS):
		yield(_run_row(row), "completed")


func _run_row(row: Array) -> void:
	var what: String = row[0]
	var rig = CharacterRig.new(self)
	yield(rig.start_as(row[2], ["Character", "Other"]), "completed")
	var character: RigidBody = rig.add_character(Vector3(0, 0.06, 0))
	var other: RigidBody = rig.add_character(Vector3(3, 0.06, 0), "Other")
	yield(rig.frames(1), "completed")

	var gone: Node
	match row[1]:
		"world":
			gone = rig.world
		"camera":
			gone = rig.world.get_node("PlayerCam")
		_:
			gone = character.get_node(row[1])
	gone.free()
	for text in row[4]:
		expect_engine_error(text)

	match row[3]:
		"set_net_owner":
			character.set_net_owner(1)
			expect_eq(character.get_network_master(), 1, what + ": the network master")
		"other set_net_owner":
			other.set_net_owner(1)
			expect_true(other.is_player, what + ": the other character is the local user's")
		"mp_init":
			character.mp_init({"team": "BLUE", "nametag": "player_7"})
			expect_eq(character.team, "BLUE", what + ": the team, applied before the name tag")
		"walk":
			rig.press("move_forward")
			character.is_player = true
			yield(rig.frames(FRAMES), "completed")
		"initiate_use":
			character.initiate_use()
		"lose_machine":
			character.lose_machine()
		"deselect_character":
			rig.world.client_id = 7
			character.deselect_character()
		"process":
			character.is_player = true
			yield(rig.frames(FRAMES), "completed")
		"die":
			character.damage(500, "test", [1, "server"], "")
			expect_eq(character.health, -400, what + ": health")
	if row[1] == "Neck":
		expect_null(character.get_head(), what + ": get_head()")
		expect_null(character.get_neck(), what + ": get_neck()")
	yield(rig.frames(FRAMES), "completed")
	yield(renew_fixture(), "completed")
