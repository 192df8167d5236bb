# The engine lets a script be set on a node of any class, whatever base class the script
# declares. PlayerCam needs a ClippedCamera and PlayerController a RigidBody (or a class derived
# from them): on any other node the script prints one error line when it is set, naming itself,
# the node's class and the class it needs, and from then on every method returns at once (with
# the empty value of its result, where it has one) and prints nothing more, however often the
# engine or the game calls it. Before, such a node crashed the engine, so
# tests/run_lifetime_tests.sh runs each row in an engine process of its own.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const ConsoleLog := preload("res://lib/console_log.gd")
const CAM_SCRIPT := preload("res://addons/player_controller/PlayerCam.gdns")
const CHARACTER_SCRIPT := preload("res://addons/player_controller/PlayerController.gdns")

# The physics frames that a row lets the node run with input held.
const FRAMES := 10

# [what, the script, the node's class, the class that the script needs ("" when the node is
# accepted)]. The camera on a Camera is also handed out by the world to a character on a client
# that then becomes that character's owner, which attaches the camera.
const ROWS := [
	["PlayerCam on a Camera", "PlayerCam", "Camera", "ClippedCamera"],
	["PlayerCam on a Spatial", "PlayerCam", "Spatial", "ClippedCamera"],
	["PlayerController on a Spatial", "PlayerController", "Spatial", "RigidBody"],
	["PlayerController on a KinematicBody", "PlayerController", "KinematicBody", "RigidBody"],
	["PlayerController on a VehicleBody, a RigidBody", "PlayerController", "VehicleBody", ""],
]


func test_a_script_on_a_node_of_the_wrong_class_reports_once_and_does_nothing():
	for row in rows_to_run(ROWS):
		yield(_run_row(row), "completed")


func _run_row(row: Array) -> void:
	var what: String = row[0]
	var needed: String = row[3]
	var rig = CharacterRig.new(self)
	yield(rig.join(["Character"]), "completed")
	var console := ConsoleLog.new()
	var node: Spatial = ClassDB.instance(row[2])
	node.name = "Wrong"
	node.set_script(CAM_SCRIPT if row[1] == "PlayerCam" else CHARACTER_SCRIPT)
	if needed == "":
		free_later(node)
		expect_eq(node.health, 100, what + ": the health property of an accepted node")
	else:
		fixture.add_child(node)
		var line := "the script %s needs a %s (or a class derived from it) but is set on the %s \"Wrong\"" % [row[1], needed, row[2]]
		if row[2] == "Camera":
			yield(_own_a_character_on_this_client(rig, node), "completed")
		_call_every_method(node, rig, what)
		rig.press("move_forward")
		rig.press("move_jump")
		yield(rig.frames(FRAMES), "completed")
		if console.ok:
			expect_eq(count_containing(console.lines(), line), 1, what + ": error lines naming the script and both classes")
		expect_engine_error(line)
	yield(renew_fixture(), "completed")


# The world hands out `camera`; this client becomes the owner of a new character, which then
# attaches the camera to its head.
func _own_a_character_on_this_client(rig, camera: Camera) -> void:
	rig.world.cam = camera
	var character: RigidBody = rig.add_character(Vector3(0, 0.06, 0))
	yield(rig.frames(1), "completed")
	character.set_net_owner(tree.get_network_unique_id())
	expect_true(character.is_player, "the character owned by this client is the local user's")
	yield(rig.frames(2), "completed")


# Calls each method that the script registers once, and reads and writes its properties; every
# call must return at once with the empty value of its result.
func _call_every_method(node: Spatial, rig, what: String) -> void:
	var motion := InputEventMouseMotion.new()
	motion.relative = Vector2(40, 30)
	var arguments := {
		"_input": [motion], "attach": [rig.world, "FIRSTPERSON", "./DEFAULTCAM"],
		"_process": [1.0 / 60], "_physics_process": [1.0 / 60], "walk": [1.0 / 60], "swim": [1.0 / 60],
		"climb_ladder": [1.0 / 60], "mp_init": [{"team": "BLUE", "nametag": "x"}],
		"set_phys_transform": [Transform(Basis(), Vector3(1, 2, 3)), Vector3(1, 0, 0)],
		"set_net_owner": [2], "take_control_of_machine": [null], "mount_ladder": [null],
		"_integrate_forces": [null], "damage": [10, "test", [1, "server"], ""],
		"net_apply_impulse": [Vector3(0, 100, 0)],
	}
	var results := {"get_init_info": {}, "on_floor_test": false}
	for method in node.get_script().get_script_method_list():
		var name: String = method["name"]
		var result = node.callv(name, arguments.get(name, []))
		expect_eq(result, results.get(name, null), "%s: what %s() gives" % [what, name])
	for property in node.get_script().get_script_property_list():
		node.set(property["name"], 7)
		expect_null(node.get(property["name"]), "%s: the property %s" % [what, property["name"]])
