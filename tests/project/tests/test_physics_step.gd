# The character's physics step on its network master: the friction switch of
# _integrate_forces, the floor test and the choice of movement in _physics_process, in the real
# engine. Contacts come from the character pressed into planes (PlaneShape, through the origin)
# whose normals are given exactly: the engine reports a plane's own normal as the contact
# normal, so a contact's angle from straight up is known to the last bit.
#
# A contact counts as floor when its angle from up is below FLOOR_MAX_ANGLE (46 degrees, the
# single-precision 0.80285144) and as steep for the friction switch when it is above it.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const Model := preload("res://lib/movement_model.gd")

const FLOOR := "res://scenes/movement/floor.tscn"
const SLOPE := "res://scenes/movement/slope.tscn"
# The normal of the slope scene's top face (50 degrees, towards -X), which passes through its origin.
const SLOPE_FACE := Vector3(-0.76604444, 0.64278761, 0)
const WATER := "res://scenes/movement/water.tscn"
const LADDER := "res://scenes/movement/ladder.tscn"

# Unit normals (their single-precision lengths are exactly 1) whose angle from up, computed in
# single precision as atan2(|up x n|, up . n), is FLOOR_MAX_ANGLE itself, the next float above it
# and three floats below it.
const AT_THE_LIMIT := Vector3(0.7193397879600525, 0.6946583986282349, 0)
const JUST_STEEPER := Vector3(0.7193398475646973, 0.6946583390235901, 0)
const JUST_FLATTER := Vector3(0.7193396687507629, 0.6946585178375244, 0)
const FLOOR_MAX_ANGLE := 0.8028514385223389
# Where a character floats HOVER above a floor at the origin: clear of it, its "Feet" ray on it.
const HOVER := 0.06
const IN_THE_AIR := Vector3(60, 20, 60)
# A friction that the switch never gives: it shows that the switch did not touch the friction.
const UNTOUCHED := 0.5
# How deep the character is pressed into the planes that it is to touch.
const PRESS := 0.01

# A peer that is not in the game: the network master of copies that this peer does not steer.
const OTHER_PEER := 7
# The character's "Feet" ray in a fixture: on, switched off (it never collides), or missing.
enum { FEET_ON, FEET_OFF, FEET_MISSING }

var _rig
var _character: RigidBody
var _step_kind := ""


# Each row: [what, what the character is pressed into (the normals of planes, or a scene), the
# "Feet" ray, friction after]. A body in a valley between two planes touches both.
func test_friction_switch_by_contact_angle():
	for row in [
		["no contacts: the friction stays", [], FEET_ON, UNTOUCHED],
		["a level floor", [_tilted(0)], FEET_ON, 1.0],
		["a floor tilted 10 degrees", [_tilted(10)], FEET_OFF, 1.0],
		["a contact exactly at the limit is not steep", [AT_THE_LIMIT], FEET_OFF, 1.0],
		["a contact one float steeper than the limit", [JUST_STEEPER], FEET_OFF, 0.0],
		["a slope of 50 degrees", [_tilted(50)], FEET_OFF, 0.0],
		["the slope scene (50 degrees), with the \"Feet\" ray", [SLOPE], FEET_ON, 0.0],
		["a valley of 10 and 50 degrees: one steep contact is enough", [_tilted(10), _tilted(-50)], FEET_OFF, 0.0],
		["the same valley with the \"Feet\" ray on the floor: the floor step is over when the contacts come", [_tilted(10), _tilted(-50)], FEET_ON, 0.0],
	]:
		var angles: Array = yield(_press_into(row[1], row[2]), "completed")
		expect_eq(angles.size(), row[1].size(), row[0] + ": contacts " + str(angles))
		_character.friction = UNTOUCHED
		yield(tree, "physics_frame")
		expect_eq(_character.friction, row[3], row[0] + ": friction")


# While a floor test run by a script between the character's _physics_process and its
# _integrate_forces has found a floor, no contact counts as steep.
func test_friction_switch_while_a_floor_was_found():
	var angles: Array = yield(_press_into([_tilted(10), _tilted(-50)], FEET_ON), "completed")
	expect_eq(angles.size(), 2, "contacts " + str(angles))
	var late := _late_caller(_character, "on_floor_test")
	_character.friction = UNTOUCHED
	yield(tree, "physics_frame")
	expect_eq(late.results, [true], "the late floor test's result")
	expect_eq(_character.friction, 1.0, "friction")


# With the "Feet" ray off, the contacts of the latest physics state decide, in index order: the
# first one flatter than the limit makes a floor.
func test_floor_test_by_contacts():
	for row in [
		["no contacts", [], false],
		["a level floor", [_tilted(0)], true],
		["a floor tilted 40 degrees", [_tilted(40)], true],
		["exactly at the limit: no floor", [AT_THE_LIMIT], false],
		["three floats flatter than the limit", [JUST_FLATTER], true],
		["a slope of 50 degrees", [_tilted(50)], false],
		["a steep contact first, then one of 30 degrees", [_tilted(30), _tilted(-80)], true],
	]:
		var angles: Array = yield(_press_into(row[1], FEET_OFF), "completed")
		yield(tree, "physics_frame")
		expect_eq(angles.size(), row[1].size(), row[0] + ": contacts in the latest state " + str(angles))
		if row[1].size() == 2 and angles.size() == 2:
			expect_true(angles[0] > FLOOR_MAX_ANGLE, row[0] + ": the steep contact has index 0 " + str(angles))
		expect_eq(_character.on_floor_test(), row[2], row[0] + ": on_floor_test")


# Before the first physics state, with the ray not colliding: no floor.
func test_floor_test_before_any_physics_state():
	_rig = CharacterRig.new(self)
	_rig.serve()
	_character = _rig.add_character(IN_THE_AIR)
	expect_false(_character.on_floor_test(), "on_floor_test")


# A character whose "Feet" is missing: one error line (printed once in a run), and the
# contacts decide.
func test_floor_test_without_feet():
	expect_engine_error("has no RayCast \"Feet\"")
	var angles: Array = yield(_press_into([_tilted(0)], FEET_MISSING), "completed")
	yield(tree, "physics_frame")
	expect_eq(angles.size(), 1, "contacts " + str(angles))
	expect_true(_character.on_floor_test(), "on_floor_test")


# On a copy whose network master is another peer, neither callback does anything: the friction
# stays on a steep slope, held input moves nothing, and below the height limit no damage comes.
func test_a_copy_that_is_not_its_master_does_nothing():
	var angles: Array = yield(_press_into([_tilted(50)], FEET_ON, OTHER_PEER), "completed")
	expect_eq(angles.size(), 1, "contacts on the slope " + str(angles))
	_character.friction = UNTOUCHED
	var walker: RigidBody = _rig.add_character(IN_THE_AIR + Vector3(5, 0, 0), "Walker")
	var sinker: RigidBody = _rig.add_character(Vector3(60, -31, 60), "Sinker")
	for copy in [walker, sinker]:
		copy.set_network_master(OTHER_PEER)
		copy.gravity_scale = 0.0
	walker.is_player = true
	_rig.press("move_forward")
	_rig.press("move_jump")
	yield(_rig.frames(6), "completed")
	expect_eq(_character.friction, UNTOUCHED, "friction on the slope")
	expect_eq(walker.linear_velocity, Vector3.ZERO, "the walker's velocity")
	expect_eq(sinker.health, 100, "health below the height limit")
	for entry in _rig.world.calls:
		expect_false(entry.method == "_call_on_server", "a call to the server: " + str(entry))


# The ray hits a floor whose get_linear_velocity gives no Vector3: one error line (printed once
# in a run); the floor counts, and its velocity is taken as zero.
func test_floor_velocity_that_is_no_vector():
	expect_engine_error("get_linear_velocity gave no Vector3")
	_rig = CharacterRig.new(self)
	_rig.serve()
	_rig.add_still_air()
	var odd_floor: StaticBody = _rig.add_scene(FLOOR)
	odd_floor.set_script(_script("extends StaticBody\nfunc get_linear_velocity():\n\treturn \"fast\"\n"))
	_character = _rig.add_character(Vector3(0, HOVER, 0))
	_character.gravity_scale = 0.0
	yield(_rig.settle([_character]), "completed")
	_character.linear_velocity = Vector3(2, 0, 0)
	yield(_rig.expect_forces(_character, 5, funcref(self, "_drag_alone"), "sliding over it"), "completed")
	expect_true(_character.on_floor_test(), "on_floor_test")


# The ray has hit a floor that is freed before the floor test (here by a node whose physics step
# runs before the character's): the ray reports a collision without a collider. One error line
# (printed once in a run); that step is a floor step with the floor's velocity zero, the next one
# is in the air.
func test_ray_colliding_without_a_collider():
	expect_engine_error("collides but gives no collider")
	_rig = CharacterRig.new(self)
	_rig.serve()
	_rig.add_still_air()
	var doomed: StaticBody = _rig.add_scene(FLOOR)
	_character = _rig.add_character(Vector3(0, HOVER, 0))
	_character.gravity_scale = 0.0
	yield(_rig.settle([_character]), "completed")
	var breaker := Node.new()
	breaker.set_script(_script("extends Node\nvar victim\nfunc _physics_process(_delta):\n\tif victim != null:\n\t\tvictim.free()\n\t\tvictim = null\n"))
	breaker.process_priority = -100
	fixture.add_child(breaker)
	_character.linear_velocity = Vector3(2, 0, 0)
	yield(tree, "physics_frame")
	breaker.victim = doomed
	var seen: Array = [_character.linear_velocity] + (yield(_rig.velocities(_character, 3), "completed"))
	expect_false(is_instance_valid(doomed), "the floor is gone")
	expect_near(seen[1] - seen[0], Vector3.ZERO, "the step before")
	expect_near(seen[2] - seen[1], _drag_alone(seen[0]) * CharacterRig.STEP / CharacterRig.MASS, "the step whose floor went: the floor's drag", 2e-5)
	expect_near(seen[3] - seen[2], Vector3.ZERO, "the step after, in the air")


# The movement of a step goes by precedence: ladder, then floor, then water, then air. Water
# (surface at y = 0, 5 units around the origin) over a floor at y = -4 that reaches beyond it.
func test_movement_precedence():
	_rig = CharacterRig.new(self)
	_rig.serve()
	_rig.add_still_air()
	var water: Area = _rig.add_scene(WATER)
	_rig.add_scene(FLOOR, Vector3(0, -4, 0))
	var ladder: Spatial = _rig.add_scene(LADDER, Vector3(0, -4 + HOVER, -0.7))
	# [what, where, kind of step]
	for row in [
		["in water over a floor: walks on the floor", Vector3(0, -4 + HOVER, 0), "floor"],
		["in water, no floor: swims", Vector3(0, -2, 0), "water"],
		["out of water over a floor: walks on the floor", Vector3(10, -4 + HOVER, 0), "floor"],
		["out of water, no floor: walks in the air", Vector3(10, -2, 0), "air"],
		["on a ladder, in water over a floor: climbs only", Vector3(0, -4 + HOVER, 0), "ladder"],
	]:
		if _character != null:
			_character.queue_free()
			yield(tree, "physics_frame")
		_character = _rig.add_character(row[1])
		_character.gravity_scale = 0.0
		_character.is_player = true
		yield(_rig.settle([_character]), "completed")
		var in_water: bool = abs(row[1].x) < 5
		expect_eq(_character in water.swimmers, in_water, row[0] + ": told enter_water")
		if row[2] == "ladder":
			_character.mount_ladder(ladder)
		_step_kind = row[2]
		_rig.press("move_forward")
		yield(_rig.expect_forces(_character, 5, funcref(self, "_precedence_force"), row[0]), "completed")
		_rig.release("move_forward")
		if row[2] == "ladder":
			var tracker: Spatial = ladder.get_node(_character.name)
			expect_near(_character.global_transform.origin, tracker.global_transform.origin, row[0] + ": the character on its tracker")
			expect_true(tracker.global_transform.origin.y > -4 + HOVER + 0.1, row[0] + ": the tracker has climbed")


# Every physics step of the network master sends the state update, the character's local
# transform and its body's linear velocity, to the other peers; a copy whose master is another
# peer sends nothing. Seen from the server: this process is a client, the master of "Character"
# (which drifts at a steady velocity) and not of "Other" (whose master is the server).
func test_state_update_on_every_master_step():
	fixture.translation = Vector3(10, 0, 0)  # so that the local transform is not the global one
	_rig = CharacterRig.new(self)
	yield(_rig.join(["Character", "Other"]), "completed")
	_rig.add_still_air()
	_character = _rig.add_character(Vector3(0, 5, 0))
	_character.set_network_master(tree.get_network_unique_id())
	var other: RigidBody = _rig.add_character(Vector3(3, 5, 0), "Other")
	for body in [_character, other]:
		body.gravity_scale = 0.0
	yield(_rig.settle([_character, other]), "completed")
	_character.linear_velocity = Vector3(1.5, 0, -0.5)
	yield(_rig.frames(2), "completed")
	# What the character's _integrate_forces of each frame saw is what the next frame reads.
	var sent := []
	for _frame in 5:
		yield(tree, "physics_frame")
		sent.append([_character.transform, _character.linear_velocity])
	for _frame in 10:
		yield(tree, "idle_frame")
	var updates := []
	for entry in _rig.mirrored_calls:
		expect_false(entry[0] == "Other", "a call from the copy that is not its master: " + str(entry))
		if entry[0] == "Character" and entry[1] == "set_phys_transform":
			updates.append(entry[2])
	var first := -1
	for i in updates.size():
		if updates[i][0] == sent[0][0]:
			first = i
			break
	if expect_true(first >= 0, "the state update of the first frame watched reached the server"):
		expect_eq(updates.slice(first, first + sent.size() - 1), sent, "the state updates of five steps, in order")
		expect_near(sent[1][0].origin - sent[0][0].origin, Vector3(1.5, 0, -0.5) * CharacterRig.STEP, "the character drifts between updates")


# The forces of the step kind `_step_kind`, with forward input and the head level.
func _precedence_force(v: Vector3) -> Vector3:
	match _step_kind:
		"floor":
			return Model.walk_force(v, Vector3.FORWARD, true, CharacterRig.MASS)
		"air":
			return Model.walk_force(v, Vector3.FORWARD, false, CharacterRig.MASS)
		"water":
			return Model.swim_force(v, Vector3.FORWARD, false, _character.weight)
	return Vector3.ZERO


# The forces of a floor step without input: the ground drag alone.
func _drag_alone(v: Vector3) -> Vector3:
	return Model.walk_force(v, Vector3.ZERO, true, CharacterRig.MASS)


# --- the fixture ---------------------------------------------------------------------------

static func _script(source: String) -> GDScript:
	var script := GDScript.new()
	script.source_code = source
	script.reload()
	return script


# A unit normal tilted `degrees` from up towards +X (towards -X for a negative angle). A plane
# with it rises towards -X (towards +X).
static func _tilted(degrees: float) -> Vector3:
	var a := deg2rad(degrees)
	return Vector3(sin(a), cos(a), 0)


# A fresh rig (this process peer 1) with planes through the origin (a scene path in `normals`
# stands for the slope scene, whose face is such a plane) and the character pressed into them:
# in a physics frame it is put where its capsule sinks PRESS deep into each of them (into the
# valley between two), and the step of that frame finds the contacts, which the character's next
# _integrate_forces gets. Returns, in the frame after placing and before that _integrate_forces,
# the angles of those contacts. Without planes the character is in the air. The body is held
# without gravity, so nothing but the contacts act on it.
func _press_into(normals: Array, feet: int, master_id := 1) -> Array:
	yield(renew_fixture(), "completed")
	_rig = CharacterRig.new(self)
	_rig.serve()
	var faces := []
	for normal in normals:
		if normal is String:
			_rig.add_scene(normal)
			faces.append(SLOPE_FACE)
			continue
		var body := StaticBody.new()
		var shape := CollisionShape.new()
		shape.shape = PlaneShape.new()
		shape.shape.plane = Plane(normal, 0)
		body.add_child(shape)
		fixture.add_child(body)
		faces.append(normal)
	_character = _rig.add_character(IN_THE_AIR + Vector3(0, 10, 0), "Character", false)
	_character.gravity_scale = 0.0
	_character.set_network_master(master_id)
	if feet == FEET_MISSING:
		_character.get_node("Feet").free()
	else:
		_character.get_node("Feet").enabled = feet == FEET_ON
	fixture.add_child(_character)
	yield(_rig.frames(3), "completed")
	_character.global_transform.origin = IN_THE_AIR if faces.empty() else _pressed_place(faces)
	_character.linear_velocity = Vector3.ZERO
	yield(tree, "physics_frame")
	return _contact_angles()


# The origin of a character whose capsule (radius 0.5, its lower end at its origin) sinks PRESS
# deep into every plane through the origin with the given normals (one or two).
static func _pressed_place(normals: Array) -> Vector3:
	var reach := 0.5 - PRESS
	var centre: Vector3 = normals[0] * reach
	if normals.size() == 2:
		# n1 . c = reach and n2 . c = reach for the centre c of the lower half-sphere (XY plane).
		var n1: Vector3 = normals[0]
		var n2: Vector3 = normals[1]
		var det := n1.x * n2.y - n1.y * n2.x
		centre = Vector3((reach * n2.y - reach * n1.y) / det, (n1.x * reach - n2.x * reach) / det, 0)
	return centre - Vector3(0, 0.5, 0)


# The angles from up of the contacts in the character's latest physics state, in index order.
func _contact_angles() -> Array:
	var state := PhysicsServer.body_get_direct_state(_character.get_rid())
	var angles := []
	for i in state.get_contact_count():
		angles.append(Vector3.UP.angle_to(state.get_contact_local_normal(i)))
	return angles


# A node that calls `method` on `target` in every physics frame after the target's own
# _physics_process (and before the engine's force integration); its `results` collects what the
# calls return.
func _late_caller(target: Node, method: String) -> Node:
	var node := Node.new()
	node.set_script(_script("""
extends Node
var target
var method := ""
var results := []
func _physics_process(_delta):
	results.append(target.call(method))
"""))
	node.target = target
	node.method = method
	node.process_priority = 100
	fixture.add_child(node)
	return node
