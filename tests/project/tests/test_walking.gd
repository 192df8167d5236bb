# Walking and jumping on the character's network master, measured through the body: the
# character floats in still air (no gravity, no damping) just above a floor that its "Feet" ray
# reaches, or far from any floor, so the only forces on it are the ones that walking adds, and
# each physics step's change of velocity times the mass gives them (rig.expect_forces). The
# forces expected are those of res://lib/movement_model.gd.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const ConsoleLog := preload("res://lib/console_log.gd")
const Model := preload("res://lib/movement_model.gd")

const FLOOR := "res://scenes/movement/floor.tscn"
const PLATFORM := "res://scenes/movement/moving_platform.tscn"
# The character's origin is the bottom of its capsule; its "Feet" ray reaches 0.1 below it. At
# this height it floats clear of a floor at y = 0 and its ray still hits that floor.
const HOVER := 0.06
# Far from any floor, inside the still air.
const IN_THE_AIR := Vector3(60, 20, 60)

# [what, velocity at the start, input {action: strength}, head turn in degrees (pitch, yaw),
# walk_speed]
const FLOOR_CASES := [
	["at rest, forward", Vector3.ZERO, {"move_forward": 1.0}, Vector3.ZERO, 5.0],
	["at rest, no input: no force at all", Vector3.ZERO, {}, Vector3.ZERO, 5.0],
	["sliding and rising, no input: the drag alone, against the whole velocity", Vector3(3, 0.5, -1), {}, Vector3.ZERO, 5.0],
	["slow, right", Vector3(1, 0, 0.5), {"move_right": 1.0}, Vector3.ZERO, 5.0],
	["weak input drives as hard as full input", Vector3.ZERO, {"move_forward": 0.3}, Vector3.ZERO, 5.0],
	["forward and right, head turned 30 degrees", Vector3(0.5, 0, 0), {"move_forward": 1.0, "move_right": 1.0}, Vector3(0, 30, 0), 5.0],
	["forward and left at half strength", Vector3.ZERO, {"move_forward": 0.5, "move_left": 0.5}, Vector3.ZERO, 5.0],
	["head pitched 45 degrees down: still a level drive", Vector3.ZERO, {"move_forward": 1.0}, Vector3(-45, 0, 0), 5.0],
	["head pitched 80 degrees up, backward", Vector3.ZERO, {"move_backward": 1.0}, Vector3(80, 0, 0), 5.0],
	["at exactly walk_speed forward: the second form, no drive", Vector3(0, 0, -5), {"move_forward": 1.0}, Vector3.ZERO, 5.0],
	["above walk_speed forward: the drive pulls back", Vector3(0, 0, -7), {"move_forward": 1.0}, Vector3.ZERO, 5.0],
	["above walk_speed sideways: the drive pulls forward to walk_speed", Vector3(6, 0, 0), {"move_forward": 1.0}, Vector3.ZERO, 5.0],
	["walk_speed set to 2, at 3 forward: the second form", Vector3(0, 0, -3), {"move_forward": 1.0}, Vector3.ZERO, 2.0],
	["walk_speed set to 8, at 6 forward: the full drive", Vector3(0, 0, -6), {"move_forward": 1.0}, Vector3.ZERO, 8.0],
]

# [what, velocity at the start, input]: in the air, far from any floor.
const AIR_CASES := [
	["at rest, forward", Vector3.ZERO, {"move_forward": 1.0}],
	["at rest, no input: a zero drive", Vector3.ZERO, {}],
	["forward at 0.99: below the air limit", Vector3(0, 0, -0.99), {"move_forward": 1.0}],
	["forward at exactly 1.0: at the air limit, no drive", Vector3(0, 0, -1), {"move_forward": 1.0}],
	["forward at 3: the air limit is 1.0, not walk_speed", Vector3(0, 0, -3), {"move_forward": 1.0}],
	["sideways at 4, forward: no drag in the air, and sideways speed does not count", Vector3(4, 0, 0), {"move_forward": 1.0}],
]

var _rig
var _character: RigidBody
var _direction := Vector3.ZERO  # the walking direction that the current case expects
var _floorspeed := Vector3.ZERO  # the floor velocity that the current case expects
var _on_floor := true
var _walk_speed := Model.WALK_SPEED  # the character's walk_speed in the current case


func test_forces_on_a_floor():
	_setup([FLOOR])
	for row in FLOOR_CASES:
		yield(_fresh_character(Vector3(0, HOVER, 0)), "completed")
		_character.get_node("Neck/Head").rotation_degrees = row[3]
		_character.walk_speed = row[4]
		_walk_speed = row[4]
		yield(_expect_walk_forces(row[0], row[1], row[2], true), "completed")


func test_forces_in_the_air():
	_setup([])
	for row in AIR_CASES:
		yield(_fresh_character(IN_THE_AIR), "completed")
		yield(_expect_walk_forces(row[0], row[1], row[2], false), "completed")


# The floor's velocity comes from its get_linear_velocity: riding a platform that moves at
# (2, 0, 0) as fast as it does, the character has no speed relative to its floor (no drag, the
# full drive). Over a floor without get_linear_velocity the floor's velocity is zero again.
func test_floor_velocity_from_a_moving_floor_and_from_one_without_velocity():
	_setup([FLOOR])
	var platform: RigidBody = _rig.add_scene(PLATFORM, Vector3(-60, 0, 0))
	yield(_fresh_character(platform.translation + Vector3(0, HOVER, 0)), "completed")
	yield(_rig.settle([_character, platform]), "completed")
	expect_eq(platform.linear_velocity, Vector3(2, 0, 0), "the platform's velocity")
	expect_true(_character.on_floor_test(), "on_floor_test over the platform")
	_floorspeed = Vector3(2, 0, 0)
	yield(_expect_walk_forces("riding the platform, forward", Vector3(2, 0, 0), {"move_forward": 1.0}, true), "completed")

	_character.global_transform.origin = Vector3(0, HOVER, 0)
	_character.linear_velocity = Vector3.ZERO
	yield(_rig.frames(3), "completed")
	_floorspeed = Vector3.ZERO
	yield(_expect_walk_forces("then over a floor without velocity, no input", Vector3(2, 0, 0), {}, true), "completed")


# "jump" and the impulse (0, jump_height, 0), not scaled by the mass, on the copy that the local
# user plays, on a floor. A copy that the local user does not play does not jump, even with the
# jump action held; nobody jumps in the air.
func test_jump_only_for_the_local_player_on_a_floor():
	_setup([FLOOR])
	# [what, where, the local user plays it, jumps]
	for row in [
		["the local player on a floor", Vector3(0, HOVER, 0), true, true],
		["a copy that the local user does not play, on a floor", Vector3(0, HOVER, 0), false, false],
		["the local player in the air", IN_THE_AIR, true, false],
	]:
		yield(_fresh_character(row[1]), "completed")
		var console := ConsoleLog.new()
		expect_true(console.ok, "the console output can be read back (run through tests/run_engine_tests.sh)")
		# Held for one input step: the step after it sees the character still on the floor (the
		# body's transform reaches its nodes a step late), so a longer hold jumps again.
		_rig.press("move_jump")
		yield(tree, "physics_frame")
		_rig.release("move_jump")
		if not row[2]:
			# Its input step has read the action; from now on the copy is not the player's.
			_character.is_player = false
		var seen: Array = [_character.linear_velocity] + (yield(_rig.velocities(_character, 3), "completed"))
		var rise := Vector3(0, _character.jump_height / CharacterRig.MASS, 0) if row[3] else Vector3.ZERO
		expect_near(seen[1] - seen[0], rise, row[0] + ": the change of velocity in the step with the jump action")
		expect_near(seen[3] - seen[1], Vector3.ZERO, row[0] + ": the change of velocity in the two steps after it")
		expect_eq(console.count("jump"), 1 if row[3] else 0, row[0] + ": \"jump\" lines")


# With forward input and the jump in one step: the impulse first (it shows a step earlier), then
# the floor's drive of that same step, though the impulse has lifted the character off the floor.
func test_jump_step_goes_on_as_a_floor_step():
	_setup([FLOOR])
	yield(_fresh_character(Vector3(0, HOVER, 0)), "completed")
	_rig.press("move_jump")
	_rig.press("move_forward")
	yield(tree, "physics_frame")
	_rig.release("move_jump")
	var seen: Array = [_character.linear_velocity] + (yield(_rig.velocities(_character, 2), "completed"))
	expect_near(seen[1] - seen[0], Vector3(0, _character.jump_height / CharacterRig.MASS, 0), "the jump impulse")
	expect_near(seen[2] - seen[1], Vector3(0, 0, -Model.ACCELERATION * CharacterRig.STEP), "the floor drive of the jump's step", 2e-5)


# The walking direction goes to the console on every floor step of a character whose network
# master is not peer 1, as "x, y, z" in the engine's number text. Here this process is a client
# (its network id is not 1) and the character's network master, so it runs the walking step.
func test_direction_line_on_a_floor_for_a_master_other_than_peer_1():
	_rig = CharacterRig.new(self)
	yield(_rig.join(["Character"]), "completed")
	_rig.add_still_air()
	_rig.add_scene(FLOOR)
	_character = _rig.add_character(Vector3(0, HOVER, 0))
	_character.set_network_master(tree.get_network_unique_id())
	_character.gravity_scale = 0.0
	_character.is_player = true
	yield(_rig.settle([_character]), "completed")
	expect_true(_character.is_network_master(), "the character is its own master on this client")
	expect_false(_character.get_network_master() == 1, "the character's master is not peer 1")
	# [what, head yaw in degrees, input, the line]
	for row in [
		["no input", 0, {}, "0, 0, 0"],
		["forward", 0, {"move_forward": 1.0}, "0, 0, -1"],
		["right", 0, {"move_right": 1.0}, "1, 0, 0"],
		["forward and right", 0, {"move_forward": 1.0, "move_right": 1.0}, "0.707107, 0, -0.707107"],
		["weak backward", 0, {"move_backward": 0.25}, "0, 0, 1"],
		["forward, head turned 30 degrees left", 30, {"move_forward": 1.0}, "-0.5, 0, -0.866025"],
	]:
		_character.get_node("Neck/Head").rotation_degrees = Vector3(0, row[1], 0)
		_character.global_transform.origin = Vector3(0, HOVER, 0)
		_character.linear_velocity = Vector3.ZERO
		for action in row[2]:
			_rig.press(action, row[2][action])
		yield(_rig.frames(2), "completed")
		var console := ConsoleLog.new()
		yield(_rig.frames(3), "completed")
		expect_eq(_direction_lines(console), [row[3], row[3], row[3]], row[0] + ": the lines of three floor steps")
		for action in row[2]:
			_rig.release(action)

	_character.global_transform.origin = IN_THE_AIR
	yield(_rig.frames(3), "completed")
	var in_the_air := ConsoleLog.new()
	yield(_rig.frames(3), "completed")
	expect_eq(_direction_lines(in_the_air), [], "in the air: lines of three steps")


# Peer 1 never prints the walking direction.
func test_no_direction_line_for_peer_1():
	_setup([FLOOR])
	yield(_fresh_character(Vector3(0, HOVER, 0)), "completed")
	var console := ConsoleLog.new()
	expect_true(console.ok, "the console output can be read back (run through tests/run_engine_tests.sh)")
	_rig.press("move_forward")
	yield(_rig.frames(4), "completed")
	expect_true(_character.get_linear_velocity().z < -1.0, "the character walks (velocity %s)" % _character.linear_velocity)
	expect_eq(_direction_lines(console), [], "direction lines")


# The ground drag points along the body's velocity at the moment of the step (here changed by a
# script just before it), and its size comes from the speed of the latest physics state.
func test_ground_drag_takes_its_direction_from_the_velocity_now():
	_setup([FLOOR])
	yield(_fresh_character(Vector3(0, HOVER, 0)), "completed")
	var state_speed := 4.0
	_character.linear_velocity = Vector3(state_speed, 0, 0)
	yield(tree, "physics_frame")
	_character.linear_velocity = Vector3(0, 0, 3)  # after the physics state has read (4, 0, 0)
	var seen: Array = yield(_rig.velocities(_character, 2), "completed")
	var drag := Vector3(0, 0, 1) * (-CharacterRig.MASS * state_speed) * Model.C_FRICTION
	expect_near(seen[1] - Vector3(0, 0, 3), drag * CharacterRig.STEP / CharacterRig.MASS, "the change of velocity in that step", 2e-5)


# --- the fixture ---------------------------------------------------------------------------

# The rig on this peer (network id 1, the master of every character here), still air, and the
# scenes at the origin.
func _setup(scenes: Array) -> void:
	_rig = CharacterRig.new(self)
	_rig.serve()
	_rig.add_still_air()
	for path in scenes:
		_rig.add_scene(path)


# A new character at rest at `position` in the still air, played by the local user; the one
# before goes.
func _fresh_character(position: Vector3) -> void:
	if _character != null:
		_character.queue_free()
		yield(tree, "physics_frame")
	_character = _rig.add_character(position)
	_character.gravity_scale = 0.0
	_character.is_player = true
	_floorspeed = Vector3.ZERO
	yield(_rig.settle([_character]), "completed")


# The lines printed since `console` began that look like a direction: three numbers, ", " between.
static func _direction_lines(console) -> Array:
	var number := "-?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?"
	var pattern := RegEx.new()
	pattern.compile("^%s, %s, %s$" % [number, number, number])
	var found := []
	for line in console.lines():
		if pattern.search(line) != null:
			found.append(line)
	return found


# Sets the character's velocity and input now and checks the forces of the next steps.
func _expect_walk_forces(what: String, velocity: Vector3, input: Dictionary, on_floor: bool) -> void:
	_character.linear_velocity = velocity
	for action in input:
		_rig.press(action, input[action])
	var aim: Basis = _character.get_node("Neck/Head").global_transform.basis
	_direction = Model.walking_direction(aim, Model.move_axis(input))
	_on_floor = on_floor
	yield(_rig.expect_forces(_character, 6, funcref(self, "_walk_force"), what), "completed")
	for action in input:
		_rig.release(action)


func _walk_force(v: Vector3) -> Vector3:
	return Model.walk_force(v, _direction, _on_floor, CharacterRig.MASS, _floorspeed, _walk_speed)
