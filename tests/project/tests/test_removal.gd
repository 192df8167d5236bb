# remove_dead_character frees the character on every peer that runs it. The world's camera is
# not the character's to free: a copy that carries it (a new owner leaves the camera where it is,
# or the game hung it there) parks it at the world's "DEFAULTCAM" first, as a hand-back does.
# The headless cases here are peer 1 alone; the network story is in tests/project/mp.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")

# [what, the character's network master, where the camera hangs before the removal]
const CARRIERS := [
	["a copy that another peer owns carries the camera", 7, "character"],
	["peer 1's own copy carries the camera", 1, "character"],
	["the camera hangs under another character", 7, "other"],
]


func test_a_removed_character_does_not_take_the_camera_along():
	for row in CARRIERS:
		var what: String = row[0]
		var rig = CharacterRig.new(self)
		rig.serve()
		var character: RigidBody = rig.add_character(Vector3(0, 0.06, 0))
		var other: RigidBody = rig.add_character(Vector3(3, 0.06, 0), "Other")
		var camera: Camera = rig.world.cam
		var carrier: RigidBody = character if row[2] == "character" else other
		camera.attach(carrier, "FIRSTPERSON", "./Neck/Head")
		yield(tree, "idle_frame")
		character.set_network_master(row[1])

		character.remove_dead_character()
		yield(tree, "idle_frame")
		yield(tree, "idle_frame")
		expect_false(is_instance_valid(character), what + ": the character is freed")
		if expect_true(is_instance_valid(camera), what + ": the camera still exists"):
			var expected: Node = rig.world.get_node("DEFAULTCAM") if row[2] == "character" else other.get_node("Neck/Head")
			expect_eq(camera.get_parent(), expected, what + ": the camera's parent")
		yield(renew_fixture(), "completed")
