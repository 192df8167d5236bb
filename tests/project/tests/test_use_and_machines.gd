# "use" and the machines under control, on the copy of a character that the local user plays.
# "use" gives up a machine under control, or leaves a ladder, or acts on what the use ray points
# at: a "SteerArea" sends the server a control request, a "LadderArea" mounts the ladder, any
# other name does nothing. While a machine is under control, "fire" and "fire2" go to it and the
# movement actions are not read. Control begins with take_control_of_machine and ends with
# lose_machine, which on the network master hangs the camera back on the character's head.
#
# The machines are res://scenes/machines/machine.tscn, which notes the calls it gets; the use
# ray's targets stand side by side in res://scenes/machines/use_targets.tscn. The control request
# goes by rpc_id to peer 1. On peer 1 itself the engine (3.6) refuses an rpc_id to its own id for
# the world's remote-only _call_on_server ("RPC ... on yourself is not allowed by selected mode")
# and runs nothing, so the cases that watch requests make this process a client of a server in
# the same process (character_rig.gd's `join`), whose world stand-in notes what arrives. The
# cases that watch the climb or the camera need the character's own physics step and make this
# process peer 1 alone, the master of every character (character_rig.gd's `serve`).
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const ClimbProbe := preload("res://lib/climb_probe.gd")
const ConsoleLog := preload("res://lib/console_log.gd")

const MACHINE := "res://scenes/machines/machine.tscn"
const USE_TARGETS := "res://scenes/machines/use_targets.tscn"
const CHARACTER := "Character"
const REQUEST := "_client_request_control_vehicle"
# What this test sends the server after the calls under test: ENet delivers a peer's reliable
# calls in order, so once it has arrived no earlier call is still on its way.
const MARKER := "marker: every earlier call has arrived"
# The most idle frames that a call to the server in this process may take.
const ARRIVAL_FRAMES := 120
# A character at (x, 0, STATION_Z) looks at the area of the station at x.
const STATION_Z := 1.7

var _rig
var _character: RigidBody
var _targets: Spatial


# --- the control request -------------------------------------------------------------------

# Each press of "use" on a machine's "SteerArea" sends one control request to peer 1: the name
# "_client_request_control_vehicle" and a Dictionary of "id" (what the world's get_client_id
# answers, passed on as it is), "machine_path" (the machine's absolute path, a NodePath) and
# "char_name" (the character's name), in that order. The request changes nothing here: control
# does not begin, the machine is not called, and the same frame reads the movement actions.
func test_use_on_a_steering_area_sends_one_control_request_per_press():
	yield(_join(), "completed")
	var machine: RigidBody = _targets.get_node("Machine")
	expect_true(yield(_look_at(machine, "SteerArea"), "completed"), "the use ray sees the machine's SteerArea")
	var answers := [4242, "peer 4242"]
	for answer in answers:
		_rig.world.client_id = answer
		_rig.press("use")
		yield(tree, "physics_frame")
		_rig.release("use")
	var requests: Array = yield(_requests(), "completed")
	if expect_eq(requests.size(), 2, "control requests that arrived for two presses"):
		for i in 2:
			var what: String = "request %d: " % (i + 1)
			expect_eq(requests[i][0], REQUEST, what + "the request name")
			var payload: Dictionary = requests[i][1]
			expect_eq(payload.keys(), ["id", "machine_path", "char_name"], what + "keys in order")
			expect_eq(payload.get("id"), answers[i], what + "\"id\", the world's answer")
			expect_eq(payload.get("machine_path"), machine.get_path(), what + "\"machine_path\"")
			expect_true(payload.get("machine_path") is NodePath and payload.get("machine_path").is_absolute(), what + "\"machine_path\" is an absolute NodePath")
			expect_eq(payload.get("char_name"), CHARACTER, what + "\"char_name\"")
	expect_false(_character.get_init_info()["controlling_machine"], "controlling_machine after the requests")
	expect_eq(machine.calls, [], "calls of the machine")

	# "use" and "move_forward" in one frame: the walking drive acts in the very next step.
	_character.set_network_master(tree.get_network_unique_id())
	_rig.press("use")
	_rig.press("move_forward")
	var seen: Array = yield(_rig.velocities(_character, 3), "completed")
	expect_near(seen[1], Vector3.ZERO, "velocity before the step after the press", 1e-6)
	expect_near(seen[2] - seen[1], Vector3(0, 0, -0.4), "the change of velocity in the step after the press: the air drive", 0.005)
	expect_eq((yield(_requests(), "completed")).size(), 1, "control requests for that press")


# [station, name of its area, the station is a ladder, "use" acts]: the name decides, exactly and
# case-sensitively; the look-alikes answer what a machine or a ladder answers.
const NAMES := [
	["Machine", "SteerArea", false, true],
	["MachineLowerCase", "steerarea", false, false],
	["MachineExtraCharacter", "SteerArea2", false, false],
	["LadderLowerCase", "Ladderarea", true, false],
	["Ladder", "LadderArea", true, true],
]


func test_use_acts_only_on_areas_named_exactly_steer_area_or_ladder_area():
	yield(_join(), "completed")
	for row in NAMES:
		var station: Spatial = _targets.get_node(row[0])
		var what: String = "\"use\" on \"%s\": " % row[1]
		if not expect_true(yield(_look_at(station, row[1]), "completed"), what + "the use ray sees the area"):
			continue
		var children := station.get_child_count()
		_rig.press("use")
		yield(tree, "physics_frame")
		_rig.release("use")
		yield(tree, "physics_frame")
		var paths := []
		for request in (yield(_requests(), "completed")):
			paths.append(request[1].get("machine_path"))
		expect_eq(paths, [station.get_path()] if row[3] and not row[2] else [], what + "the machine paths of the control requests")
		expect_eq(station.get_child_count(), children + (1 if row[3] and row[2] else 0), what + "children of the station (a ladder tracker)")
		if not row[2]:
			expect_eq(station.calls, [], what + "calls of the machine")
	_character.leave_ladder()


# On a ladder, "use" leaves it whatever the use ray sees, a machine's "SteerArea" too: no request.
func test_use_on_a_ladder_leaves_it_though_the_ray_sees_a_steering_area():
	yield(_join(), "completed")
	var machine: RigidBody = yield(_on_a_ladder_facing_a_machine(), "completed")
	if machine == null:
		return
	var tracker: Spatial = _targets.get_node("Ladder").get_node(CHARACTER)
	_rig.press("use")
	yield(tree, "physics_frame")
	expect_false(is_instance_valid(tracker), "the ladder tracker is gone")
	expect_eq(_character.gravity_scale, 1.0, "gravity scale")
	expect_eq((yield(_requests(), "completed")).size(), 0, "control requests")
	expect_eq(machine.calls, [], "calls of the machine")


# Controlling a machine and on a ladder, with the use ray on a "SteerArea": "use" only calls
# relinquish_control. The ladder is not left, control goes on, no request is sent.
func test_use_while_controlling_a_machine_on_a_ladder_only_gives_the_machine_up():
	yield(_join(), "completed")
	var seen_machine: RigidBody = yield(_on_a_ladder_facing_a_machine(), "completed")
	if seen_machine == null:
		return
	var held: RigidBody = _targets.get_node("Machine")
	_character.take_control_of_machine(held)
	var tracker: Spatial = _targets.get_node("Ladder").get_node(CHARACTER)
	_rig.press("use")
	yield(tree, "physics_frame")
	_rig.release("use")
	yield(tree, "physics_frame")
	expect_eq(held.calls, ["relinquish_control"], "calls of the machine under control")
	expect_eq(seen_machine.calls, [], "calls of the machine that the ray sees")
	expect_true(is_instance_valid(tracker) and not tracker.is_queued_for_deletion(), "the ladder tracker stays")
	expect_eq(_character.gravity_scale, 0.0, "gravity scale, the ladder's")
	expect_true(_character.get_init_info()["controlling_machine"], "controlling_machine")
	expect_eq((yield(_requests(), "completed")).size(), 0, "control requests")


# --- fire, fire2 and the movement while controlling ------------------------------------------

# [what, actions pressed in one frame, the machine's calls]: each press reaches the machine once,
# attack1 before attack2, and a held action is no new press.
const FIRE := [
	["fire", ["fire"], ["attack1"]],
	["fire2", ["fire2"], ["attack2"]],
	["fire and fire2 in one frame", ["fire", "fire2"], ["attack1", "attack2"]],
	["fire2 and fire in one frame, fire2 pressed first", ["fire2", "fire"], ["attack1", "attack2"]],
]


func test_fire_and_fire2_reach_the_machine_under_control():
	_serve()
	var machine: RigidBody = instance_scene(MACHINE)
	_character.take_control_of_machine(machine)
	for row in FIRE:
		machine.calls.clear()
		for action in row[1]:
			_rig.press(action)
		yield(_rig.frames(3), "completed")
		expect_eq(machine.calls, row[2], row[0] + ": calls of the machine in three frames, held")
		for action in row[1]:
			_rig.release(action)
		yield(tree, "physics_frame")

	_character.lose_machine()
	machine.calls.clear()
	_rig.press("fire")
	_rig.press("fire2")
	yield(_rig.frames(2), "completed")
	expect_eq(machine.calls, [], "after lose_machine: calls of the machine")


# While a machine is under control the movement actions are not read: the character climbs on
# with the forward input that it had when control began, whatever is pressed, until it loses the
# machine.
func test_controlling_a_machine_holds_the_movement_input():
	_serve()
	var probe = ClimbProbe.new(self, _rig, _character)
	var machine: RigidBody = instance_scene(MACHINE)
	_rig.press("move_forward")
	expect_eq(yield(probe.climbs(1), "completed"), [1.0], "before control: the climb, forward held")
	_character.take_control_of_machine(machine)
	_rig.release("move_forward")
	_rig.press("move_backward")
	expect_eq(yield(probe.climbs(3), "completed"), [1.0, 1.0, 1.0], "controlling, backward held: the climb of three steps")
	_character.lose_machine()
	expect_eq(yield(probe.climbs(1), "completed"), [-1.0], "after lose_machine: the climb, backward held")


# [what, the machine hands control back inside relinquish_control]. "use", "fire" and
# "move_forward" in one frame while controlling, on a ladder: relinquish_control comes first;
# when it calls lose_machine at once, that same frame finds no machine, passes "fire" on to none
# and reads the forward input (the next step climbs); otherwise control goes on, "fire" reaches
# the machine and the movement stays unread.
const HAND_BACK := [
	["a machine that hands control back at once", true],
	["a machine that keeps control for now", false],
]


func test_a_machine_that_hands_control_back_at_once_lets_the_same_frame_read_movement():
	_serve()
	var probe = ClimbProbe.new(self, _rig, _character)
	var machine: RigidBody = instance_scene(MACHINE)
	for row in HAND_BACK:
		var what: String = row[0] + ": "
		machine.calls.clear()
		machine.hands_back_to = _character if row[1] else null
		_character.take_control_of_machine(machine)
		yield(tree, "physics_frame")
		for action in ["use", "fire", "move_forward"]:
			_rig.press(action)
		expect_eq(yield(probe.climbs(1), "completed"), [1.0 if row[1] else 0.0], what + "the climb of the next step")
		expect_eq(machine.calls, ["relinquish_control"] if row[1] else ["relinquish_control", "attack1"], what + "calls of the machine")
		expect_eq(_character.get_init_info()["controlling_machine"], not row[1], what + "controlling_machine")
		expect_true(probe.on_the_ladder(), what + "on the ladder")
		for action in ["use", "fire", "move_forward"]:
			_rig.release(action)
		_character.lose_machine()
		yield(tree, "physics_frame")
		probe.back_to_halfway()


# [what, the character's network master, under control before, the camera goes to the head]:
# lose_machine hangs the camera on the character's head in first-person mode on the network
# master only, with or without a machine; on every copy it ends control.
const LOSE := [
	["on the network master", 1, true, true],
	["on the network master, with no machine under control", 1, false, true],
	["on a copy that is not the network master", 5, true, false],
]


func test_lose_machine_moves_the_camera_only_on_the_network_master():
	_serve()
	var machine: RigidBody = instance_scene(MACHINE)
	var camera: Camera = _rig.world.cam
	var head: Spatial = _character.get_node("Neck/Head")
	for row in LOSE:
		var what: String = row[0] + ": "
		_rig.world.reset()
		_character.set_network_master(row[1])
		if row[2]:
			_character.take_control_of_machine(machine)
		_character.lose_machine()
		yield(tree, "idle_frame")
		yield(tree, "idle_frame")
		expect_eq(camera.get_parent(), head if row[3] else _rig.world, what + "the camera's parent")
		expect_false(_character.get_init_info()["controlling_machine"], what + "controlling_machine")
		machine.calls.clear()
		_rig.press("fire")
		yield(_rig.frames(2), "completed")
		_rig.release("fire")
		expect_eq(machine.calls, [], what + "calls of the machine after \"fire\"")


# [what, lose_machine before the death, the machine's calls]: a character that dies gives up the
# machine that it holds; one that lost its machine before holds none.
const DEATH := [
	["dying with the machine under control", false, ["relinquish_control"]],
	["dying after lose_machine", true, []],
]


func test_lose_machine_lets_go_of_the_machine():
	_serve()
	for row in DEATH:
		var character: RigidBody = _rig.add_character(Vector3(3, 0, 10), "Dying")
		var machine: RigidBody = instance_scene(MACHINE)
		character.take_control_of_machine(machine)
		if row[1]:
			character.lose_machine()
		character.remove_dead_character()
		expect_eq(machine.calls, row[2], row[0] + ": calls of the machine")
		yield(tree, "idle_frame")
		expect_false(is_instance_valid(character), row[0] + ": the character is gone")


# --- what the library decides: machines and colliders that are gone ---------------------------

# [what, how the machine goes, the further error line]: a machine under control that is gone
# (freed by its own scripts, or replaced by no object) leaves controlling_machine true and no
# machine. Each step that would call it is skipped with one error line, nothing crashes, and
# lose_machine ends control as ever.
const GONE := [
	["a machine freed under control", "free", ""],
	["a machine replaced by no machine", "replace", "take_control_of_machine: no machine given; control does not begin"],
]


func test_a_machine_gone_under_control_skips_each_step_with_one_error_line():
	expect_engine_error("fire: ")
	expect_engine_error("fire2: ")
	expect_engine_error("use: ")
	expect_engine_error("take_control_of_machine: no machine given")
	_serve()
	var console := ConsoleLog.new()
	expect_true(console.ok, "the console output can be read back (run through tests/run_engine_tests.sh)")
	for row in GONE:
		var what: String = row[0] + ": "
		var machine: RigidBody = instance_scene(MACHINE)
		_character.take_control_of_machine(machine)
		if row[1] == "free":
			machine.free()
		else:
			_character.take_control_of_machine(null)
		var before: int = console.lines().size()
		for action in ["use", "fire", "fire2"]:
			_rig.press(action)
		yield(tree, "physics_frame")
		for action in ["use", "fire", "fire2"]:
			_rig.release(action)
		yield(tree, "physics_frame")
		var lines: Array = console.lines().slice(before, console.lines().size())
		for step in ["use", "fire", "fire2"]:
			expect_eq(count_containing(lines, "%s: %s controls no machine that still exists; skipped" % [step, _character.get_path()]), 1, what + "error lines of the \"%s\" step" % step)
		expect_true(_character.get_init_info()["controlling_machine"], what + "controlling_machine")
		if is_instance_valid(machine):
			expect_eq(machine.calls, [], what + "calls of the machine that was replaced")
		_character.lose_machine()
		expect_false(_character.get_init_info()["controlling_machine"], what + "controlling_machine after lose_machine")
	expect_eq(count_containing(console.lines(), "no machine given"), 1, "\"no machine given\" lines")


# [what, the argument]: take_control_of_machine with no machine, or with an object of another
# class than RigidBody (which arrives as no object), stores none, does not begin control and
# says so in one error line.
const NO_MACHINE := [
	["null", null],
	["a Node", "node"],
	["a Reference", "reference"],
	["an integer", 5],
]


func test_take_control_of_no_machine_does_not_begin_control():
	expect_engine_error("take_control_of_machine: no machine given; control does not begin")
	_serve()
	var console := ConsoleLog.new()
	for row in NO_MACHINE:
		var argument = row[1]
		if argument is String and argument == "node":
			argument = free_later(Node.new())
		elif argument is String and argument == "reference":
			argument = Reference.new()
		_character.take_control_of_machine(argument)
		expect_false(_character.get_init_info()["controlling_machine"], "given %s: controlling_machine" % row[0])
	expect_eq(count_containing(console.lines(), "no machine given"), NO_MACHINE.size(), "\"no machine given\" lines")


# The use ray saw a machine's "SteerArea" in the last physics step, and the area is freed before
# the input step of that frame: the ray still reports the collision, its collider is gone. "use"
# then does nothing but print one error line: no request, no call.
func test_use_with_a_collider_that_is_gone_does_nothing_but_report_it():
	expect_engine_error("initiate_use: the use ray reports a collision, but its collider is gone")
	yield(_join(), "completed")
	var machine: RigidBody = _targets.get_node("Machine")
	expect_true(yield(_look_at(machine, "SteerArea"), "completed"), "the use ray sees the machine's SteerArea")
	var console := ConsoleLog.new()
	yield(tree, "idle_frame")
	var ray: RayCast = _character.get_node("Neck/Head/UseRay")
	machine.get_node("SteerArea").free()
	expect_true(ray.is_colliding() and ray.get_collider() == null, "the ray reports a collision with no collider")
	_rig.press("use")
	yield(tree, "physics_frame")
	_rig.release("use")
	expect_eq(count_containing(console.lines(), "its collider is gone"), 1, "error lines")
	expect_eq((yield(_requests(), "completed")).size(), 0, "control requests")
	expect_eq(machine.calls, [], "calls of the machine")


# --- the fixture ---------------------------------------------------------------------------

# This process as peer 1 alone, the master of every character, with a character that the local
# user plays, held without gravity.
func _serve() -> void:
	_rig = CharacterRig.new(self)
	_rig.serve()
	_character = _rig.add_character(Vector3(0, 0, 10), CHARACTER)
	_character.gravity_scale = 0.0
	_character.is_player = true


# This process as a client of a server in this process (peer 1, which gets the requests), with
# the use ray's targets at the origin and a character that the local user plays, held without
# gravity. Its network master is peer 1, so it runs no physics step of its own.
func _join() -> void:
	_rig = CharacterRig.new(self)
	yield(_rig.join([CHARACTER]), "completed")
	_targets = _rig.add_scene(USE_TARGETS)
	_character = _rig.add_character(Vector3(0, 0, 10), CHARACTER)
	_character.gravity_scale = 0.0
	_character.is_player = true


# Puts the character at the foot of `station` and waits, a bounded number of physics frames,
# until its use ray sees the area named `area_name` there; returns whether it does.
func _look_at(station: Spatial, area_name: String) -> bool:
	_character.global_transform = Transform(Basis.IDENTITY, Vector3(station.global_transform.origin.x, 0, STATION_Z))
	_character.linear_velocity = Vector3.ZERO
	var ray: RayCast = _character.get_node("Neck/Head/UseRay")
	for _frame in 10:
		yield(tree, "physics_frame")
		var seen = ray.get_collider() if ray.is_colliding() else null
		if seen != null and seen.name == area_name:
			return true
	return false


# Mounts the character on the ladder of the use targets, turns its head round (away from the
# ladder) and sets a machine of its own in front of it, facing it; returns that machine once the
# use ray sees its "SteerArea", or null.
func _on_a_ladder_facing_a_machine() -> RigidBody:
	var ladder: Spatial = _targets.get_node("Ladder")
	_character.global_transform.origin = ladder.to_global(Vector3(0, 0.5, 1.5))
	_character.mount_ladder(ladder)
	var head: Spatial = _character.get_node("Neck/Head")
	head.rotation_degrees = Vector3(0, 180, 0)
	var machine: RigidBody = instance_scene(MACHINE)
	var eye := head.global_transform.origin
	machine.global_transform = Transform(Basis(Vector3.UP, PI), eye + Vector3(0, 0, 1))
	var ray: RayCast = _character.get_node("Neck/Head/UseRay")
	for _frame in 10:
		yield(tree, "physics_frame")
		if ray.is_colliding() and ray.get_collider() == machine.get_node("SteerArea"):
			return machine
	fail("the fixture", "the use ray on the machine's SteerArea, from the ladder", str(ray.get_collider()))
	return null


# The control requests that reached peer 1 since the last call, as [request name, payload],
# oldest first, once the marker sent after them has arrived too.
func _requests() -> Array:
	_rig.world.rpc_id(1, "_call_on_server", MARKER, {})
	var marker_seen := false
	for _frame in ARRIVAL_FRAMES:
		yield(tree, "idle_frame")
		for entry in _rig.mirrored_calls:
			if entry[1] == "_call_on_server" and entry[2][0] == MARKER:
				marker_seen = true
		if marker_seen:
			break
	if not marker_seen:
		fail("the server", "the marker within %d frames" % ARRIVAL_FRAMES, "nothing")
	var requests := []
	for entry in _rig.mirrored_calls:
		if entry[1] == "_call_on_server" and entry[2][0] != MARKER:
			requests.append(entry[2])
	_rig.mirrored_calls.clear()
	return requests
