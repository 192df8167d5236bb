# remove_dead_character frees the character on every peer that runs it. The world's camera is
# not the character's to free: a copy that carries it (a new owner leaves the camera where it is,
# or the game hung it there) parks it at the world's "DEFAULTCAM" first, as a hand-back does.
# The headless cases here are peer 1 alone; the network story is in tests/project/mp.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")

# [what, the character's network master, where the camera hangs before the removal, where an
# attach in the same frame as the removal sends it ("" for none), where it ends]. A place is
# "character" or "other" (the character's or another character's head, first person) or
# "DEFAULTCAM" (the world's). The camera moves at the end of the frame, so the removal judges by
# where the attach will put it: the respawn order "give the new one, remove the old" keeps it on
# the new character, and a camera on its way to the removed character is parked, not freed.
const CARRIERS := [
	["a copy that another peer owns carries the camera", 7, "character", "", "DEFAULTCAM"],
	["peer 1's own copy carries the camera", 1, "character", "", "DEFAULTCAM"],
	["the camera hangs under another character", 7, "other", "", "other"],
	["the camera leaves the character for another in the same frame", 7, "character", "other", "other"],
	["the camera comes to the character in the same frame", 7, "DEFAULTCAM", "character", "DEFAULTCAM"],
	["peer 1's own copy gets the camera in the same frame", 1, "DEFAULTCAM", "character", "DEFAULTCAM"],
]


func test_a_removed_character_does_not_take_the_camera_along():
	for row in CARRIERS:
		var what: String = row[0]
		var rig = CharacterRig.new(self)
		rig.serve()
		var character: RigidBody = rig.add_character(Vector3(0, 0.06, 0))
		var other: RigidBody = rig.add_character(Vector3(3, 0.06, 0), "Other")
		var camera: Camera = rig.world.cam
		var places := {"character": character, "other": other, "DEFAULTCAM": rig.world}
		_attach(camera, places[row[2]])
		yield(tree, "idle_frame")
		character.set_network_master(row[1])
		if row[3] != "":
			_attach(camera, places[row[3]])

		character.remove_dead_character()
		yield(tree, "idle_frame")
		yield(tree, "idle_frame")
		expect_false(is_instance_valid(character), what + ": the character is freed")
		if expect_true(is_instance_valid(camera), what + ": the camera still exists"):
			var expected: Node = rig.world.get_node("DEFAULTCAM") if row[4] == "DEFAULTCAM" else other.get_node("Neck/Head")
			expect_eq(camera.get_parent(), expected, what + ": the camera's parent")
		yield(renew_fixture(), "completed")


# Attaches `camera` as the game does: first person on a character's head, or parked at the
# world's DEFAULTCAM.
static func _attach(camera: Camera, place: Spatial) -> void:
	if place.name == "GAMEWORLD":
		camera.attach(place, "STATIC", "./DEFAULTCAM")
	else:
		camera.attach(place, "FIRSTPERSON", "./Neck/Head")
