# The input step (_process) on the copy of a character that the local user plays: it turns the
# movement actions into move_axis and jumping, and it reads nothing on any other copy or while
# the world says that the user is chatting. Input goes the engine's way: Input.action_press with
# a strength, read over real frames. The fields are read back through what the character does
# with them: move_axis.x through its climb on a ladder (res://lib/climb_probe.gd), move_axis.y
# through the walking drive in the air (res://lib/movement_model.gd), jumping through the jump
# on a floor. The character is its own network master here (this process is peer 1, alone), so
# its physics step runs.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const ClimbProbe := preload("res://lib/climb_probe.gd")
const ConsoleLog := preload("res://lib/console_log.gd")
const Model := preload("res://lib/movement_model.gd")
const Single := preload("res://lib/single.gd")

const MACHINE := "res://scenes/machines/machine.tscn"
const FLOOR := "res://scenes/movement/floor.tscn"
# Just above a floor at y = 0, within reach of the character's "Feet" ray.
const HOVER := 0.06
const IN_THE_AIR := Vector3(60, 20, 60)

var _rig
var _character: RigidBody
var _direction := Vector3.ZERO  # the walking direction that the current row expects


# A copy whose is_player is false: held movement does not climb, "use" does not leave the ladder,
# "fire" and "fire2" do not reach a machine under control, and the world hears nothing. The same
# copy, once the local user plays it, asks the world about chat every frame and reads the input.
func test_a_copy_that_the_local_user_does_not_play_reads_nothing_and_calls_no_world_method():
	_start()
	var probe = ClimbProbe.new(self, _rig, _character)
	var machine: RigidBody = instance_scene(MACHINE)
	_character.is_player = false
	yield(tree, "physics_frame")
	_rig.world.calls.clear()

	_rig.press("move_forward")
	_rig.press("use")
	expect_eq(yield(probe.climbs(3), "completed"), [0.0, 0.0, 0.0], "the climb of three steps with forward held")
	expect_true(probe.on_the_ladder(), "on the ladder after \"use\"")
	_character.take_control_of_machine(machine)
	for action in ["use", "fire", "fire2"]:
		_rig.release(action)
		_rig.press(action)
	yield(_rig.frames(2), "completed")
	expect_eq(machine.calls, [], "calls of the machine under control")
	expect_eq(_rig.world.calls, [], "calls into the world")

	_character.is_player = true
	_rig.release("fire")
	_rig.press("fire")
	yield(_rig.frames(3), "completed")
	expect_eq(machine.calls, ["attack1"], "once played by the local user: calls of the machine after \"fire\"")
	expect_eq(_methods_called(), ["is_chatting_f", "is_chatting_f", "is_chatting_f"], "once played by the local user: calls into the world in three frames")
	_character.lose_machine()
	expect_eq(yield(probe.climbs(2), "completed"), [1.0, 1.0], "once played by the local user and without the machine: the climb, forward held")


# A frame in which is_chatting_f answers true reads no action: "use" neither leaves the ladder nor
# counts later, "fire" and "fire2" do not reach the machine, and move_axis keeps its last value,
# so the character climbs on with the forward input that it had when the chat opened.
func test_a_chatting_frame_reads_no_action():
	_start()
	var probe = ClimbProbe.new(self, _rig, _character)
	var machine: RigidBody = instance_scene(MACHINE)
	_rig.press("move_forward")
	expect_eq(yield(probe.climbs(1), "completed"), [1.0], "before the chat: the climb, forward held")

	_rig.world.chatting = true
	_rig.release("move_forward")
	_rig.press("use")
	expect_eq(yield(probe.climbs(3), "completed"), [1.0, 1.0, 1.0], "chatting, forward released: the climb of three steps")
	expect_true(probe.on_the_ladder(), "chatting: on the ladder after \"use\"")
	_character.take_control_of_machine(machine)
	for action in ["use", "fire", "fire2"]:
		_rig.release(action)
		_rig.press(action)
	yield(_rig.frames(2), "completed")
	expect_eq(machine.calls, [], "chatting: calls of the machine under control")

	# The actions are still held, but their presses were in chatting frames.
	_rig.world.chatting = false
	yield(_rig.frames(2), "completed")
	expect_eq(machine.calls, [], "after the chat, the actions still held: calls of the machine")
	expect_true(probe.on_the_ladder(), "after the chat, \"use\" still held: on the ladder")
	_character.lose_machine()
	expect_eq(yield(probe.climbs(2), "completed"), [0.0, 0.0], "after the chat and without the machine: the climb, forward released")


# [what, strengths, the move_axis.x that the climb shows]: forward minus backward, in single
# precision, with no clamping and no dead zone.
const FORWARD_BACKWARD := [
	["forward at full strength", {"move_forward": 1.0}],
	["backward at full strength", {"move_backward": 1.0}],
	["forward and backward at full strength cancel", {"move_forward": 1.0, "move_backward": 1.0}],
	["forward 0.3: below the input map's dead zone, read all the same", {"move_forward": 0.3}],
	["forward 0.75 against backward 0.25", {"move_forward": 0.75, "move_backward": 0.25}],
	["forward 0.1 against backward 0.7", {"move_forward": 0.1, "move_backward": 0.7}],
	["forward 2.0: not clamped", {"move_forward": 2.0}],
	["forward -0.5: a negative strength as it is", {"move_forward": -0.5}],
	["right and left: no climb", {"move_right": 1.0, "move_left": 0.5}],
]


func test_forward_minus_backward_is_the_climb():
	_start()
	var probe = ClimbProbe.new(self, _rig, _character)
	for row in FORWARD_BACKWARD:
		var input: Dictionary = row[1]
		for action in input:
			_rig.press(action, input[action])
		var expected := Single.sub(input.get("move_forward", 0.0), input.get("move_backward", 0.0))
		expect_eq(yield(probe.climbs(1), "completed"), [stepify(expected, 0.0001)], row[0] + ": the climb of the next step")
		for action in input:
			_rig.release(action)
		yield(tree, "physics_frame")
		probe.back_to_halfway()


# [what, strengths]: the walking drive in the air goes along X * move_axis.y - Z * move_axis.x of
# the head (res://lib/movement_model.gd), so its direction shows move_axis.y against move_axis.x.
const RIGHT_LEFT := [
	["right", {"move_right": 1.0}],
	["left", {"move_left": 1.0}],
	["right and left at full strength cancel: no drive", {"move_right": 1.0, "move_left": 1.0}],
	["right 0.75 against left 0.25, forward 0.5: halfway between forward and right", {"move_forward": 0.5, "move_right": 0.75, "move_left": 0.25}],
	["forward and backward cancel, right 0.3: straight right", {"move_forward": 1.0, "move_backward": 1.0, "move_right": 0.3}],
]


func test_right_minus_left_turns_the_walking_drive():
	_start()
	_rig.add_still_air()
	_character.global_transform.origin = IN_THE_AIR
	for row in RIGHT_LEFT:
		yield(_rig.settle([_character]), "completed")
		var input: Dictionary = row[1]
		for action in input:
			_rig.press(action, input[action])
		var aim: Basis = _character.get_node("Neck/Head").global_transform.basis
		_direction = Model.walking_direction(aim, Model.move_axis(input))
		yield(_rig.expect_forces(_character, 4, funcref(self, "_air_drive"), row[0]), "completed")
		for action in input:
			_rig.release(action)


# [what, "move_jump" strength, jumps]: jumping is the strength compared with 0 in single
# precision; a strength that is not a number is not 0. Input.action_press takes NaN as it is
# (get_action_strength gives it back).
const JUMP_STRENGTHS := [
	["1", 1.0, true],
	["exactly 0: the action pressed, no jump", 0.0, false],
	["-0", -0.0, false],
	["1e-50, which is 0 in single precision", 1e-50, false],
	["the smallest single-precision number above 0", 1.401298464324817e-45, true],
	["1e-30", 1e-30, true],
	["-0.5", -0.5, true],
	["NaN", NAN, true],
]


func test_any_jump_strength_but_zero_jumps():
	_start()
	_rig.add_still_air()
	_rig.add_scene(FLOOR)
	for row in JUMP_STRENGTHS:
		_character.global_transform.origin = Vector3(0, HOVER, 0)
		_character.linear_velocity = Vector3.ZERO
		yield(_rig.settle([_character]), "completed")
		var what: String = "a \"move_jump\" strength of %s" % row[0]
		expect_true(_character.on_floor_test(), what + ": on the floor before the press")
		var console := ConsoleLog.new()
		expect_true(console.ok, "the console output can be read back (run through tests/run_engine_tests.sh)")
		# Held for one input step: the step after it still finds the floor.
		_rig.press("move_jump", row[1])
		yield(tree, "physics_frame")
		_rig.release("move_jump")
		yield(_rig.frames(2), "completed")
		expect_eq(console.count("jump"), 1 if row[2] else 0, what + ": \"jump\" lines")


# --- the fixture ---------------------------------------------------------------------------

# The rig on this peer (network id 1, the character's master) and a character that the local
# user plays, held without gravity.
func _start() -> void:
	_rig = CharacterRig.new(self)
	_rig.serve()
	_character = _rig.add_character(Vector3(0, 0, 10))
	_character.gravity_scale = 0.0
	_character.is_player = true


func _air_drive(v: Vector3) -> Vector3:
	return Model.walk_force(v, _direction, false, CharacterRig.MASS)


func _methods_called() -> Array:
	var methods := []
	for entry in _rig.world.calls:
		methods.append(entry["method"])
	return methods
