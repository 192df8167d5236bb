# PlayerCam.attach hangs the camera under a node in a camera mode: at once it faces the new
# parent's way, one idle frame later it hangs there, the mode decides which nodes the mouse
# turns, and the new parent's own body no longer clips the view.
extends "res://lib/test_case.gd"

const PlayerCamScript := preload("res://addons/player_controller/PlayerCam.gdns")
const CHARACTER := "res://scenes/character.tscn"
const WORLD := "res://world/world.tscn"

const ARM_START := Vector3(95, 10, 0)
const HEAD_START := Vector3(20, 30, 40)
const NECK_START := Vector3(50, 60, 70)
# [mode, arm, head, neck] after mouse_thirdperson with the mouse at rest: the third-person
# look clamps the arm's pitch to 90 and turns head and neck after the arm; the arm look
# turns the arm alone; every other mode, unknown ones and lower case too, turns nothing.
const MODES := [
	["THIRDPERSON", Vector3(90, 10, 0), Vector3(90, 0, 0), Vector3(0, 10, 0)],
	["ARM", Vector3(90, 10, 0), HEAD_START, NECK_START],
	["FIRSTPERSON", ARM_START, HEAD_START, NECK_START],
	["STATIC", ARM_START, HEAD_START, NECK_START],
	["FREECAM", ARM_START, HEAD_START, NECK_START],
	["firstperson", ARM_START, HEAD_START, NECK_START],
	["", ARM_START, HEAD_START, NECK_START],
]

var _signals := {}


func test_ready_makes_the_camera_current():
	var camera := _new_camera()
	expect_false(camera.is_current(), "current before it is in the tree")
	fixture.add_child(camera)
	expect_true(camera.is_current(), "current once in the tree")


func test_attach_faces_the_new_parent_at_once_and_moves_after_an_idle_frame():
	var world: Spatial = instance_scene(WORLD)
	var character: Spatial = instance_scene(CHARACTER)
	var camera := _new_camera()
	world.add_child(camera)
	camera.transform = Transform(Basis(Vector3.UP, 0.5), Vector3(1, 2, 3))

	camera.attach(character, "FIRSTPERSON", "./Neck/Head")
	expect_eq(camera.transform, Transform.IDENTITY, "local transform right after attach")
	expect_eq(camera.get_parent(), world, "parent right after attach")

	yield(tree, "idle_frame")
	expect_eq(camera.get_parent(), character.get_node("Neck/Head"), "parent after an idle frame")
	expect_eq(camera.transform, Transform.IDENTITY, "local transform after the move")


func test_attach_without_a_parent_adds_the_camera_without_error():
	var character: Spatial = instance_scene(CHARACTER)
	var camera: ClippedCamera = free_later(_new_camera())

	camera.attach(character, "FIRSTPERSON", "./Neck/Head")
	yield(tree, "idle_frame")
	expect_eq(camera.get_parent(), character.get_node("Neck/Head"), "parent after an idle frame")
	expect_true(camera.is_current(), "current once in the tree")


func test_attach_to_the_current_parent_removes_and_re_adds_the_camera():
	var character: Spatial = instance_scene(CHARACTER)
	var head := character.get_node("Neck/Head")
	var camera := _new_camera()
	head.add_child(camera)
	for name in ["tree_exited", "tree_entered"]:
		_signals[name] = 0
		camera.connect(name, self, "_count_signal", [name])

	camera.attach(character, "FIRSTPERSON", "./Neck/Head")
	yield(tree, "idle_frame")
	expect_eq(_signals, {"tree_exited": 1, "tree_entered": 1}, "signals")
	expect_eq(camera.get_parent(), head, "parent after an idle frame")
	expect_true(camera.is_current(), "still current")


# A hand-back and a new owner can reach the camera in one frame: the second attach
# moves the camera on from where the first one puts it.
func test_two_attaches_in_one_frame_end_under_the_second_target():
	var first: Spatial = instance_scene(CHARACTER)
	var second: Spatial = instance_scene(CHARACTER)
	var camera := _new_camera()
	first.get_node("Neck/Head").add_child(camera)

	camera.attach(first, "STATIC", "./Neck")
	camera.attach(second, "FIRSTPERSON", "./Neck/Head")
	yield(tree, "idle_frame")
	expect_eq(camera.get_parent(), second.get_node("Neck/Head"), "parent after an idle frame")

	camera.attach(first, "FIRSTPERSON", "./Neck/Head")
	yield(tree, "idle_frame")
	expect_eq(camera.get_parent(), first.get_node("Neck/Head"), "parent after a later attach")


# Each mode is attached after a third-person attach to another character, so a mode also
# shows that it forgets the nodes of the mode before.
func test_mode_picks_the_nodes_that_the_mouse_turns():
	var world: Spatial = instance_scene(WORLD)
	var camera := _new_camera()
	world.add_child(camera)
	for row in MODES:
		var before := _posed_character()
		camera.attach(before, "THIRDPERSON", "./Neck/Head")
		yield(tree, "idle_frame")
		var character := _posed_character()
		camera.attach(character, row[0], "./Neck/Head")
		yield(tree, "idle_frame")

		camera.call("mouse_thirdperson")
		var what: String = "mode \"%s\": " % row[0]
		expect_near(arm_of(character).rotation_degrees, row[1], what + "SpringArm rotation")
		expect_near(head_of(character).rotation_degrees, row[2], what + "Head rotation")
		expect_near(neck_of(character).rotation_degrees, row[3], what + "Neck rotation")
		for pair in [[arm_of(before), ARM_START], [head_of(before), HEAD_START], [neck_of(before), NECK_START]]:
			expect_near(pair[0].rotation_degrees, pair[1], what + "the former character's %s rotation" % pair[0].name)


# The way the world hands the camera back to its default place (deselect_character): a
# plain Spatial as new parent.
func test_attach_to_a_world_node_moves_the_camera_without_error():
	var world: Spatial = instance_scene(WORLD)
	var character: Spatial = instance_scene(CHARACTER)
	var camera := _new_camera()
	character.get_node("Neck/Head").add_child(camera)

	camera.attach(world, "STATIC", "./DEFAULTCAM")
	yield(tree, "idle_frame")
	expect_eq(camera.get_parent(), world.get_node("DEFAULTCAM"), "parent after an idle frame")


# The camera sits behind a pivot with the character's capsule in between. A ClippedCamera
# there clips (its clip offset grows), and so does a PlayerCam attached there with another
# character as new parent; a PlayerCam attached with this character as new parent does not,
# as the new parent becomes an exception of its clipping.
func test_attach_makes_the_new_parent_a_clipping_exception():
	var character: Spatial = instance_scene(CHARACTER)
	var other: Spatial = instance_scene(CHARACTER)
	other.translation = Vector3(10, 0, 0)
	var pivot := Spatial.new()
	pivot.name = "Pivot"
	pivot.translation = Vector3(0, 1, -3)
	fixture.add_child(pivot)
	var behind := Vector3(0, 0, 6)

	var plain := ClippedCamera.new()
	pivot.add_child(plain)
	plain.translation = behind
	var with_other := _new_camera()
	fixture.add_child(with_other)
	with_other.attach(other, "STATIC", "../Pivot")
	var with_character := _new_camera()
	fixture.add_child(with_character)
	with_character.attach(character, "STATIC", "../Pivot")
	yield(tree, "idle_frame")
	for camera in [with_other, with_character]:
		expect_eq(camera.get_parent(), pivot, "the camera's parent")
		camera.translation = behind

	# Clipping is worked out in physics frames, once the bodies are in the physics space; the
	# attached cameras are placed and worked out together.
	for _frame in 30:
		if with_other.get_clip_offset() > 0.0:
			break
		yield(tree, "physics_frame")
	expect_true(plain.get_clip_offset() > 0.0, "a plain ClippedCamera clips (offset %s)" % plain.get_clip_offset())
	expect_true(with_other.get_clip_offset() > 0.0, "a PlayerCam attached with the other character clips (offset %s)" % with_other.get_clip_offset())
	expect_eq(with_character.get_clip_offset(), 0.0, "clip offset of a PlayerCam attached with the character")


func _new_camera() -> ClippedCamera:
	var camera := ClippedCamera.new()
	camera.set_script(PlayerCamScript)
	return camera


func _posed_character() -> Spatial:
	var character: Spatial = instance_scene(CHARACTER)
	_pose(character)
	return character


func _pose(character: Spatial) -> void:
	arm_of(character).rotation_degrees = ARM_START
	head_of(character).rotation_degrees = HEAD_START
	neck_of(character).rotation_degrees = NECK_START


func _count_signal(name: String) -> void:
	_signals[name] += 1
