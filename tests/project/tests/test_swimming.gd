# Swimming, measured through the body as walking is (see test_walking.gd): the character floats
# in still air inside a body of water (res://scenes/movement/water.tscn, which calls its
# enter_water) with no floor under it. The forces expected are those of
# res://lib/movement_model.gd: the drive follows where the head looks, pitch included, and
# neither it nor the water drag scales with the mass; the buoyancy and the rise do.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const Model := preload("res://lib/movement_model.gd")

const WATER := "res://scenes/movement/water.tscn"
const IN_THE_WATER := Vector3(0, -3, 0)

# [what, velocity at the start, input {action: strength}, head turn in degrees (pitch, yaw)]
const CASES := [
	["at rest, no input: the buoyancy alone", Vector3.ZERO, {}, Vector3.ZERO],
	["moving, no input: buoyancy and water drag", Vector3(1, -2, 0.5), {}, Vector3.ZERO],
	["forward, head level", Vector3.ZERO, {"move_forward": 1.0}, Vector3.ZERO],
	["forward, head pitched 45 degrees down: the drive points 45 degrees down", Vector3.ZERO, {"move_forward": 1.0}, Vector3(-45, 0, 0)],
	["weak forward, head pitched up and turned: as hard as full input", Vector3.ZERO, {"move_forward": 0.2}, Vector3(30, 60, 0)],
	["backward and left", Vector3(0, 0, 1), {"move_backward": 1.0, "move_left": 1.0}, Vector3.ZERO],
	["jump held, no other input: a further half weight up", Vector3.ZERO, {"move_jump": 1.0}, Vector3.ZERO],
	["jump held while swimming forward and sinking", Vector3(0, -1, -2), {"move_jump": 1.0, "move_forward": 1.0}, Vector3(-20, 0, 0)],
]

var _rig
var _character: RigidBody
var _way := Vector3.ZERO  # the swimming drive's direction that the current case expects
var _jumping := false
var _swimming := true


func test_forces_in_water():
	_rig = CharacterRig.new(self)
	_rig.serve()
	_rig.add_still_air()
	var water: Area = _rig.add_scene(WATER)
	for row in CASES:
		if _character != null:
			_character.queue_free()
			yield(tree, "physics_frame")
		_character = _rig.add_character(IN_THE_WATER)
		_character.gravity_scale = 0.0
		_character.is_player = true
		yield(_rig.settle([_character]), "completed")
		expect_true(_character in water.swimmers, row[0] + ": the water has told the character enter_water")
		_character.get_node("Neck/Head").rotation_degrees = row[3]

		_character.linear_velocity = row[1]
		for action in row[2]:
			_rig.press(action, row[2][action])
		var aim: Basis = _character.get_node("Neck/Head").global_transform.basis
		_way = Model.swimming_direction(aim, Model.move_axis(row[2]))
		_jumping = row[2].has("move_jump")
		yield(_rig.expect_forces(_character, 6, funcref(self, "_swim_force"), row[0]), "completed")
		for action in row[2]:
			_rig.release(action)


# The head looks 45 degrees down and the input is forward: the swimming drive goes 45 degrees
# down (while walking would go level, see test_walking.gd).
func test_pitched_head_steers_the_swimming_drive_down():
	_rig = CharacterRig.new(self)
	_rig.serve()
	_rig.add_still_air()
	_rig.add_scene(WATER)
	_character = _rig.add_character(IN_THE_WATER)
	_character.gravity_scale = 0.0
	_character.is_player = true
	yield(_rig.settle([_character]), "completed")
	_character.get_node("Neck/Head").rotation_degrees = Vector3(-45, 0, 0)
	_rig.press("move_forward")
	var seen: Array = yield(_rig.velocities(_character, 3), "completed")
	var force: Vector3 = (seen[2] - seen[1]) * _character.mass / CharacterRig.STEP
	var drive: Vector3 = force - Vector3.UP * _character.weight - seen[0] * Model.WATER_DRAG
	var half := sqrt(0.5) * Model.SWIM_SPEED
	expect_near(drive, Vector3(0, -half, -half), "the drive, with buoyancy and water drag taken off", 0.05)


# The water flag is a flag, not a count: enter_water twice and exit_water once, called by a
# script on a character in the air, and it walks in the air again. Leaving the water scene
# clears it too.
func test_water_flag():
	_rig = CharacterRig.new(self)
	_rig.serve()
	_rig.add_still_air()
	var water: Area = _rig.add_scene(WATER)
	_character = _rig.add_character(Vector3(20, 5, 0))
	_character.gravity_scale = 0.0
	_character.is_player = true
	yield(_rig.settle([_character]), "completed")
	# [what, calls before the steps, swims]
	for row in [
		["enter_water", ["enter_water"], true],
		["enter_water twice", ["enter_water", "enter_water"], true],
		["then exit_water once", ["exit_water"], false],
	]:
		for method in row[1]:
			_character.call(method)
		_way = Vector3.FORWARD
		_jumping = false
		_swimming = row[2]
		_character.linear_velocity = Vector3.ZERO
		yield(_rig.frames(2), "completed")
		_rig.press("move_forward")
		yield(_rig.expect_forces(_character, 5, funcref(self, "_swim_or_air_force"), row[0]), "completed")
		_rig.release("move_forward")

	_character.global_transform.origin = IN_THE_WATER
	_character.linear_velocity = Vector3.ZERO
	expect_true(yield(_rig.wait_until(self, "_is_swimmer", 10, [water]), "completed"), "the water has told the character enter_water")
	_character.global_transform.origin = Vector3(20, 5, 0)
	expect_true(yield(_rig.wait_until(self, "_is_swimmer", 10, [water, false]), "completed"), "the water has told the character exit_water")
	_character.linear_velocity = Vector3.ZERO
	yield(_rig.frames(2), "completed")
	_swimming = false
	_rig.press("move_forward")
	yield(_rig.expect_forces(_character, 5, funcref(self, "_swim_or_air_force"), "out of the water scene again"), "completed")


func _is_swimmer(water: Area, inside := true) -> bool:
	return (_character in water.swimmers) == inside


func _swim_or_air_force(v: Vector3) -> Vector3:
	if _swimming:
		return Model.swim_force(v, _way, false, _character.weight)
	return Model.walk_force(v, _way, false, CharacterRig.MASS)


func _swim_force(v: Vector3) -> Vector3:
	return Model.swim_force(v, _way, _jumping, _character.weight)
