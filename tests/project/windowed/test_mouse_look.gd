# Mouse look: with the mouse captured, a mouse motion that reaches PlayerCam._input turns the
# look nodes of the camera mode. "FIRSTPERSON" turns the neck about Y and the head about X,
# the head's pitch held within 90 degrees; "THIRDPERSON" turns the spring arm and the head and
# neck copy its pitch and yaw; the other modes turn nothing. 0.12 degrees per unit of motion
# (the camera's sensitivity 12 per 100); motion to the right and down turns by negative angles.
extends "res://windowed/lib/windowed_case.gd"

const ARM_START := Vector3(10, 30, 5)
const HEAD_START := Vector3(20, 30, 40)
const NECK_START := Vector3(50, 60, 70)

# [head before, neck before, motion, head after, neck after] in "FIRSTPERSON".
const FIRST_PERSON := [
	[Vector3.ZERO, Vector3.ZERO, Vector2(10, 0), Vector3.ZERO, Vector3(0, -1.2, 0)],
	[Vector3.ZERO, Vector3.ZERO, Vector2(0, 10), Vector3(-1.2, 0, 0), Vector3.ZERO],
	[Vector3.ZERO, Vector3(0, 30, 0), Vector2(-10, 0), Vector3.ZERO, Vector3(0, 31.2, 0)],
	# The pitch would reach -95 and 95; it is held at the limits.
	[Vector3(-89, 0, 0), Vector3.ZERO, Vector2(0, 50), Vector3(-90, 0, 0), Vector3.ZERO],
	[Vector3(89, 0, 0), Vector3.ZERO, Vector2(0, -50), Vector3(90, 0, 0), Vector3.ZERO],
	# A pitch of exactly 90 stays.
	[Vector3(90, 0, 0), Vector3.ZERO, Vector2(10, 0), Vector3(90, 0, 0), Vector3(0, -1.2, 0)],
]

# [arm before, motion, arm after, head after, neck after] in "THIRDPERSON", with the head and
# neck at HEAD_START and NECK_START before: they take the arm's pitch and yaw and nothing else.
const THIRD_PERSON := [
	[ARM_START, Vector2(10, 5), Vector3(9.4, 28.8, 5), Vector3(9.4, 0, 0), Vector3(0, 28.8, 0)],
	# The pitch would reach 97 and -97; it is held at the limits. The yaw has none.
	[Vector3(85, 0, 0), Vector2(0, -100), Vector3(90, 0, 0), Vector3(90, 0, 0), Vector3.ZERO],
	[Vector3(-85, 170, 0), Vector2(-100, 100), Vector3(-90, 182, 0), Vector3(-90, 0, 0), Vector3(0, 182, 0)],
	# No motion still sets all three.
	[ARM_START, Vector2(0, 0), ARM_START, Vector3(10, 0, 0), Vector3(0, 30, 0)],
]

# [mode given to attach, node renamed away before, the error that attach prints, whether the
# arm, the head and the neck turn]. The look of the mode skips what it cannot turn, silently.
const MISSING := [
	["FIRSTPERSON", "Neck/Head", 'no Spatial named "Head"', [false, false, false]],
	["FIRSTPERSON", "Neck", 'no Spatial named "Neck"', [false, false, false]],
	["THIRDPERSON", "Neck/SpringArm", 'no SpringArm named "SpringArm"', [false, false, false]],
	["THIRDPERSON", "Neck/Head", 'no Spatial named "Head"', [true, false, true]],
]


# The headless engine ignores the mouse mode; the windowed one takes it.
func test_a_ready_camera_captures_the_mouse():
	Input.set_mouse_mode(Input.MOUSE_MODE_VISIBLE)
	expect_eq(Input.get_mouse_mode(), Input.MOUSE_MODE_VISIBLE, "mouse mode before")
	new_camera(fixture)
	expect_eq(Input.get_mouse_mode(), Input.MOUSE_MODE_CAPTURED, "mouse mode once the camera is ready")


# A key, a button, no event at all, and a motion while the mouse is free turn nothing and leave
# the stored motion at (0, 0): the look called by name afterwards turns nothing either. Keys and
# buttons go down and up again, so that the engine's input state is as before.
func test_other_events_and_a_free_mouse_change_nothing():
	var motion := InputEventMouseMotion.new()
	motion.relative = Vector2(10, 0)
	var rows := [
		["a key", _key(KEY_W, true), _key(KEY_W, false)],
		["a mouse button", _button(BUTTON_LEFT, true), _button(BUTTON_LEFT, false)],
		["no event", null],
		["a motion with the mouse visible", motion],
	]
	for row in rows:
		var character := posed_character(ARM_START, HEAD_START, NECK_START)
		var camera := new_camera(fixture)
		camera.attach(character, "FIRSTPERSON", "./Neck/Head")
		yield(tree, "idle_frame")
		for node in [head_of(character), neck_of(character)]:
			count_writes(node)

		if row[1] is InputEventMouseMotion:
			Input.set_mouse_mode(Input.MOUSE_MODE_VISIBLE)
		for event in row.slice(1, row.size() - 1):
			if event == null:
				camera._input(null)  # the engine never sends none; a call by name can
			else:
				yield(send_event(event), "completed")
		Input.set_mouse_mode(Input.MOUSE_MODE_CAPTURED)
		_expect_untouched(character, row[0])
		camera.mouse_firstperson()
		_expect_untouched(character, row[0] + ", then mouse_firstperson called by name")
		camera.queue_free()
		character.queue_free()
		yield(tree, "idle_frame")


# In these modes a motion turns nothing, yet it is stored: attached afterwards in first person,
# the look called by name turns by that motion.
func test_modes_without_a_look_turn_nothing_but_store_the_motion():
	for mode in ["STATIC", "ARM", "FREECAM", "firstperson", "THIRD PERSON", ""]:
		var what: String = "mode \"%s\"" % mode
		var character := posed_character(ARM_START, HEAD_START, NECK_START)
		var camera := new_camera(fixture)
		camera.attach(character, mode, "./Neck/Head")
		yield(tree, "idle_frame")
		for node in [arm_of(character), head_of(character), neck_of(character)]:
			count_writes(node)

		yield(send_motion(Vector2(10, 5)), "completed")
		_expect_untouched(character, what)
		expect_eq(arm_of(character).writes, 0, what + ": writes of the SpringArm")
		expect_near(arm_of(character).rotation_degrees, ARM_START, what + ": SpringArm rotation")

		var other := posed_character()
		camera.attach(other, "FIRSTPERSON", "./Neck/Head")
		camera.mouse_firstperson()
		expect_near(neck_of(other).rotation_degrees, Vector3(0, -1.2, 0), what + ", then first person: Neck rotation")
		expect_near(head_of(other).rotation_degrees, Vector3(-0.6, 0, 0), what + ", then first person: Head rotation")
		yield(tree, "idle_frame")
		camera.queue_free()
		character.queue_free()
		other.queue_free()
		yield(tree, "idle_frame")


func test_first_person_turns_the_neck_about_y_and_the_head_about_x_within_90_degrees():
	var camera := new_camera(fixture)
	for row in FIRST_PERSON:
		var character := posed_character(Vector3.ZERO, row[0], row[1])
		camera.attach(character, "FIRSTPERSON", "./Neck/Head")
		yield(tree, "idle_frame")

		yield(send_motion(row[2]), "completed")
		var what: String = "head %s, neck %s, motion %s" % [row[0], row[1], row[2]]
		expect_near(head_of(character).rotation_degrees, row[3], what + ": Head rotation")
		expect_near(neck_of(character).rotation_degrees, row[4], what + ": Neck rotation")
		# About the neck's own Y axis: the neck turns, its Y axis stays up.
		expect_near(neck_of(character).transform.basis.y, Vector3.UP, what + ": the Neck's Y axis")
		expect_near(neck_of(character).transform.basis.z, Vector3(0, 0, 1).rotated(Vector3.UP, deg2rad(row[4].y)), what + ": the Neck's Z axis")
		camera.attach(fixture, "STATIC", ".")
		yield(tree, "idle_frame")
		character.queue_free()


# A read of a node leaves no trace that the engine shows, so this checks what it can: no write
# of the head's or the neck's local transform, not even one that keeps the value.
func test_first_person_with_no_motion_writes_nothing():
	var character := posed_character(ARM_START, HEAD_START, NECK_START)
	var camera := new_camera(fixture)
	camera.attach(character, "FIRSTPERSON", "./Neck/Head")
	yield(tree, "idle_frame")
	for node in [head_of(character), neck_of(character)]:
		count_writes(node)
	var head_before := head_of(character).transform
	var neck_before := neck_of(character).transform

	yield(send_motion(Vector2(0, 0)), "completed")
	expect_eq(head_of(character).writes, 0, "writes of the Head")
	expect_eq(neck_of(character).writes, 0, "writes of the Neck")
	expect_eq(head_of(character).transform, head_before, "the Head's transform")
	expect_eq(neck_of(character).transform, neck_before, "the Neck's transform")


func test_third_person_turns_the_arm_and_head_and_neck_copy_it():
	var camera := new_camera(fixture)
	for row in THIRD_PERSON:
		var character := posed_character(row[0], HEAD_START, NECK_START)
		camera.attach(character, "THIRDPERSON", "./Neck/Head")
		yield(tree, "idle_frame")
		for node in [arm_of(character), head_of(character), neck_of(character)]:
			count_writes(node)

		yield(send_motion(row[1]), "completed")
		var what: String = "arm %s, motion %s" % [row[0], row[1]]
		expect_near(arm_of(character).rotation_degrees, row[2], what + ": SpringArm rotation")
		expect_near(head_of(character).rotation_degrees, row[3], what + ": Head rotation")
		expect_near(neck_of(character).rotation_degrees, row[4], what + ": Neck rotation")
		for node in [arm_of(character), head_of(character), neck_of(character)]:
			expect_true(node.writes > 0, what + ": the %s written (%d writes)" % [node.name, node.writes])
		camera.attach(fixture, "STATIC", ".")
		yield(tree, "idle_frame")
		character.queue_free()


# No crash and one error line, from attach; the motions afterwards print nothing.
func test_a_missing_look_node_is_reported_by_attach_and_its_turn_skipped():
	var camera := new_camera(fixture)
	for i in MISSING.size():
		var row: Array = MISSING[i]
		var character := posed_character(ARM_START, HEAD_START, NECK_START)
		character.name = "Missing%d" % i
		character.get_node(row[1]).name = "Renamed"
		expect_engine_error("attach: %s under %s" % [row[2], character.get_path()])
		var arm := character.find_node("SpringArm", true, false)
		var head := character.find_node("Head", true, false)
		var neck := character.find_node("Neck", true, false)

		camera.attach(character, row[0], ".")
		yield(tree, "idle_frame")
		yield(send_motion(Vector2(10, 5)), "completed")
		yield(send_motion(Vector2(10, 5)), "completed")

		var what: String = "%s without %s" % [row[0], row[1]]
		var turns: Array = row[3]
		for j in 3:
			var node: Spatial = [arm, head, neck][j]
			if node == null:
				continue
			var start: Vector3 = [ARM_START, HEAD_START, NECK_START][j]
			var turned := not node.rotation_degrees.is_equal_approx(start)
			expect_eq(turned, turns[j], what + ": the %s turned (rotation %s)" % [node.name, node.rotation_degrees])
		camera.attach(fixture, "STATIC", ".")
		yield(tree, "idle_frame")
		character.queue_free()


func _expect_untouched(character: Spatial, what: String) -> void:
	expect_eq(head_of(character).writes, 0, what + ": writes of the Head")
	expect_eq(neck_of(character).writes, 0, what + ": writes of the Neck")
	expect_near(head_of(character).rotation_degrees, HEAD_START, what + ": Head rotation")
	expect_near(neck_of(character).rotation_degrees, NECK_START, what + ": Neck rotation")


static func _key(scancode: int, pressed: bool) -> InputEventKey:
	var key := InputEventKey.new()
	key.scancode = scancode
	key.pressed = pressed
	return key


static func _button(index: int, pressed: bool) -> InputEventMouseButton:
	var button := InputEventMouseButton.new()
	button.button_index = index
	button.pressed = pressed
	return button


# The game may free the character that the camera turns while the camera lives on elsewhere
# (here moved under the fixture first): the next motion reports each freed look node once and
# turns nothing, and a new attach turns the new character's nodes again.
func test_a_freed_character_is_not_turned_by_the_camera_that_left_it():
	for mode in ["FIRSTPERSON", "THIRDPERSON"]:
		var character := posed_character(ARM_START, HEAD_START, NECK_START)
		var camera := new_camera(fixture)
		camera.attach(character, mode, "./Neck/Head")
		yield(tree, "idle_frame")
		camera.get_parent().remove_child(camera)
		fixture.add_child(camera)
		character.free()
		var freed := ["Head", "Neck"] + (["SpringArm"] if mode == "THIRDPERSON" else [])
		for node_name in freed:
			expect_engine_error('%s: its "%s" has been freed; it is no longer used' % [camera.get_path(), node_name])

		yield(send_motion(Vector2(10, 5)), "completed")
		yield(send_motion(Vector2(10, 5)), "completed")

		var other := posed_character()
		camera.attach(other, "FIRSTPERSON", "./Neck/Head")
		yield(tree, "idle_frame")
		yield(send_motion(Vector2(10, 0)), "completed")
		expect_near(neck_of(other).rotation_degrees, Vector3(0, -1.2, 0), mode + ", then a new character: Neck rotation")
		camera.queue_free()
		other.queue_free()
		yield(tree, "idle_frame")
