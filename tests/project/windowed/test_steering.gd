# The mouse steers walking: walking takes its way from the head, which hangs under the neck that
# the first-person look turns. The character walks on a floor, played by this process (its
# network master, peer 1 of a network of its own) with "move_forward" held.
extends "res://windowed/lib/windowed_case.gd"

# The most physics frames to stand on the floor, and to walk WALK_DISTANCE metres.
const MAX_SETTLE_FRAMES := 120
const MAX_WALK_FRAMES := 240
const WALK_DISTANCE := 1.0

# [relative x of one mouse motion, the way forward afterwards]: 750 units at 0.12 degrees each
# turn the neck a quarter turn, to the right (-90 degrees about Y) or, negative, to the left.
const TURNS := [
	[0.0, Vector3(0, 0, -1)],
	[750.0, Vector3(1, 0, 0)],
	[-750.0, Vector3(-1, 0, 0)],
]


func test_walking_forward_follows_the_neck_that_the_mouse_turned():
	if not host_alone():
		return
	for row in TURNS:
		var what: String = "mouse motion (%s, 0)" % row[0]
		var world := new_world()
		new_floor(world)
		var character := new_controller(world, Vector3(0, 0.05, 0))
		character.is_player = true
		world.cam.attach(character, "FIRSTPERSON", "./Neck/Head")
		yield(tree, "idle_frame")
		expect_true(character.is_network_master(), what + ": the character's network master is this process")
		yield(_settle(character, what), "completed")

		if row[0] != 0.0:
			yield(send_motion(Vector2(row[0], 0)), "completed")
		expect_near(neck_of(character).rotation_degrees, Vector3(0, -row[0] * 0.12, 0), what + ": Neck rotation")

		var start := character.translation
		Input.action_press("move_forward")
		var frames := 0
		while _flat(character.translation - start).length() < WALK_DISTANCE and frames < MAX_WALK_FRAMES:
			yield(tree, "physics_frame")
			frames += 1
		Input.action_release("move_forward")
		var moved := _flat(character.translation - start)
		if expect_true(moved.length() >= WALK_DISTANCE, what + ": walked %s m in %d physics frames" % [moved.length(), frames]):
			expect_near(moved.normalized(), row[1], what + ": the way walked (moved %s)" % moved, 0.05)

		yield(tree, "idle_frame")
		world.free()


# Waits until the character stands on the floor, its feet touching it.
func _settle(character: RigidBody, what: String) -> void:
	var feet: RayCast = character.get_node("Feet")
	for _frame in MAX_SETTLE_FRAMES:
		yield(tree, "physics_frame")
		if feet.is_colliding():
			return
	fail(what + ": the character", "on the floor within %d physics frames" % MAX_SETTLE_FRAMES, "its feet touching nothing")


static func _flat(v: Vector3) -> Vector3:
	return Vector3(v.x, 0, v.z)
