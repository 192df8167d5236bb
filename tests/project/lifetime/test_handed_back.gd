# What the game's scripts hand the library back: a world whose get_cam gives something that is
# no node, a machine whose relinquish_control calls back into the removal that called it. Either
# would take the engine down (a bad cast, a recursion without end), so
# tests/run_lifetime_tests.sh runs each row in an engine process of its own.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")

const MACHINE := "res://scenes/machines/machine.tscn"
const FRAMES := 4

# [what, the world's get_cam answer ("camera" or "resource"), whether the character controls a
# machine that removes it again when it lets go, what the character does, the error lines]
const ROWS := [
	["a Resource as the camera, then a removal", "resource", false, "remove", []],
	["a Resource as the camera, then lose_machine", "resource", false, "lose_machine",
		["lose_machine: the world handed out no camera, or it has been freed"]],
	["a machine that removes its driver again when it lets go", "camera", true, "remove", []],
]


func test_what_a_script_hands_the_library_cannot_crash_it():
	for row in rows_to_run(ROWS):
		yield(_run_handed_back(row), "completed")


func _run_handed_back(row: Array) -> void:
	var what: String = row[0]
	var rig = yield(_serving_rig(), "completed")
	if row[1] == "resource":
		rig.world.cam_stand_in = Resource.new()
	var character: RigidBody = rig.add_character(Vector3(0, 0.06, 0))
	var machine: RigidBody
	if row[2]:
		machine = instance_scene(MACHINE)
		machine.removes_driver = character
		character.take_control_of_machine(machine)
	for text in row[4]:
		expect_engine_error(text)

	match row[3]:
		"remove":
			character.remove_dead_character()
			yield(rig.frames(2), "completed")
			expect_false(is_instance_valid(character), what + ": the character is freed")
		"lose_machine":
			character.lose_machine()
	if machine != null:
		expect_eq(machine.calls, ["relinquish_control"], what + ": the machine's calls")
	yield(rig.frames(FRAMES), "completed")
	yield(renew_fixture(), "completed")


func _serving_rig():
	var rig = CharacterRig.new(self)
	rig.serve()
	yield(tree, "idle_frame")
	return rig
