# Ladders: mounting puts the character on a tracker under the ladder, climbing moves the tracker
# along its own Y axis and the character with it, leaving near TOP pushes the character off.
# The ladders are res://scenes/movement/ladder.tscn, most with res://lib/ladder_double.gd so
# that a case can fix their answers and see their questions.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const LadderDouble := preload("res://lib/ladder_double.gd")
const Model := preload("res://lib/movement_model.gd")

const LADDER := "res://scenes/movement/ladder.tscn"
const COURSE := "res://scenes/movement/course.tscn"
const CLIMB_SPEED := 5.0
const PUSH_OFF := 400.0

var _rig
var _character: RigidBody


# [what, the ladder's rotation (degrees) and scale, BOTTOM's rotation (degrees), where the
# character starts]. The character ends where the ladder's get_nearest_point_to_route says, turned
# as BOTTOM is, with unit scale, at rest and without gravity, on a tracker named like it.
const MOUNTS := [
	["a plain ladder, the character in front of it", Vector3.ZERO, Vector3.ONE, Vector3.ZERO, Vector3(0.3, 1.2, 1.5)],
	["a turned ladder with a turned BOTTOM", Vector3(0, 90, 0), Vector3.ONE, Vector3(0, 30, 0), Vector3(2, 0.5, 0)],
	["a ladder scaled by 2", Vector3(0, -40, 0), Vector3(2, 2, 2), Vector3(10, 0, 0), Vector3(1, 2, 1)],
	["a ladder scaled unevenly", Vector3(0, 20, 0), Vector3(1, 3, 0.5), Vector3.ZERO, Vector3(0, 4, 1)],
	["a character far away: no distance test", Vector3.ZERO, Vector3.ONE, Vector3.ZERO, Vector3(30, 10, -40)],
]


func test_mounting_puts_the_character_on_the_ladder():
	_start()
	for row in MOUNTS:
		var ladder := _ladder(row[1], row[2])
		ladder.get_node("BOTTOM").rotation_degrees = row[3]
		_character = _fresh_character(row[4])
		yield(tree, "physics_frame")
		_character.linear_velocity = Vector3(3, -1, 2)
		var children := ladder.get_child_count()
		var expected_point: Vector3 = ladder.get_nearest_point_to_route(_character.global_transform.origin)
		var bottom: Spatial = ladder.get_node("BOTTOM")

		_character.mount_ladder(ladder)
		var what: String = row[0] + ": "
		expect_eq(ladder.get_child_count(), children + 1, what + "children of the ladder")
		var tracker := ladder.get_node_or_null(_character.name) as Spatial
		if not expect_true(tracker != null and tracker.get_script() == null, what + "a plain Spatial named like the character under the ladder"):
			continue
		_expect_near_basis(tracker.transform.basis, bottom.transform.basis, what + "the tracker's local orientation, BOTTOM's")
		var placed := _character.global_transform
		expect_near(placed.origin, expected_point, what + "where the character stands", 1e-5)
		expect_near(tracker.global_transform.origin, expected_point, what + "where the tracker is", 1e-5)
		_expect_near_basis(placed.basis, bottom.global_transform.basis.orthonormalized(), what + "the character's orientation, BOTTOM's")
		expect_near(placed.basis.get_scale(), Vector3.ONE, what + "the character's scale")
		expect_eq(_character.linear_velocity, Vector3.ZERO, what + "velocity")
		expect_eq(_character.gravity_scale, 0.0, what + "gravity scale")
		ladder.queue_free()


# [what, ladder scale, where the character mounts (height on the route), input, climb per step
# along the tracker's Y axis (in units of CLIMB_SPEED * step)]. The tracker's Y axis is taken
# normalised: a scaled ladder is climbed as fast as any other.
const CLIMBS := [
	["full forward", Vector3.ONE, 0.2, {"move_forward": 1.0}, 1.0],
	["half forward", Vector3.ONE, 0.2, {"move_forward": 0.5}, 0.5],
	["backward", Vector3.ONE, 2.0, {"move_backward": 1.0}, -1.0],
	["no input: the character stays, and the ladder is still asked", Vector3.ONE, 1.0, {}, 0.0],
	["side input does not climb", Vector3.ONE, 1.0, {"move_right": 1.0}, 0.0],
	["a ladder scaled by 2", Vector3(2, 2, 2), 0.4, {"move_forward": 1.0}, 1.0],
	["a ladder scaled unevenly", Vector3(0.5, 3, 1), 0.6, {"move_forward": 1.0}, 1.0],
]


func test_climbing_speed_along_the_tracker():
	_start()
	for row in CLIMBS:
		var ladder := _ladder(Vector3(0, 25, 0), row[1])
		_character = _fresh_character(ladder.to_global(Vector3(0, row[2], 2)))
		yield(tree, "physics_frame")
		_character.mount_ladder(ladder)
		var tracker: Spatial = ladder.get_node(_character.name)
		for action in row[3]:
			_rig.press(action, row[3][action])
		yield(_rig.frames(2), "completed")
		var up: Vector3 = tracker.global_transform.basis.y.normalized()
		var axis := Model.move_axis(row[3])
		var asked: int = ladder.asked_points.size()
		for step in 4:
			var before := tracker.global_transform.origin
			yield(tree, "physics_frame")
			var what := "%s: step %d" % [row[0], step + 1]
			var expected := before + up * axis.x * CharacterRig.STEP * CLIMB_SPEED
			expect_near(tracker.global_transform.origin, expected, what + ": the tracker", 1e-5)
			expect_near(tracker.global_transform.origin - before, up * row[4] * CLIMB_SPEED * CharacterRig.STEP, what + ": the climb", 1e-5)
			expect_near(_character.global_transform.origin, tracker.global_transform.origin, what + ": the character on the tracker", 1e-6)
		expect_eq(ladder.asked_points.size() - asked, 4, row[0] + ": get_climb_scalar asked once a step")
		for action in row[3]:
			_rig.release(action)
		_character.leave_ladder()
		ladder.queue_free()


# [what, the climb scalar that the ladder answers, the step is taken]. The answer is read as a
# double and narrowed to single precision; the step is taken from 0 to 1, both included.
const SCALARS := [
	["0", 0.0, true],
	["1", 1.0, true],
	["0.5", 0.5, true],
	["just below 0", -0.0001, false],
	["just above 1", 1.0001, false],
	["NaN", NAN, false],
	["infinity", INF, false],
	["1 + 1e-9, which is 1 in single precision", 1.000000001, true],
	["-1e-50, which is -0 in single precision", -1e-50, true],
	["an integer 1", 1, true],
]


func test_climb_scalar_decides_each_step():
	_start()
	var ladder := _ladder(Vector3.ZERO, Vector3.ONE)
	_character = _fresh_character(Vector3(0, 1, 1))
	yield(tree, "physics_frame")
	_character.mount_ladder(ladder)
	var tracker: Spatial = ladder.get_node(_character.name)
	_rig.press("move_forward")
	for row in SCALARS:
		ladder.climb_scalar = row[1]
		yield(tree, "physics_frame")
		var before := tracker.global_transform.origin
		yield(tree, "physics_frame")
		var moved: float = tracker.global_transform.origin.y - before.y
		var step := CLIMB_SPEED * CharacterRig.STEP
		expect_near(moved, step if row[2] else 0.0, "a climb scalar of %s: the climb" % row[0], 1e-5)
		expect_near(_character.global_transform.origin, tracker.global_transform.origin, "a climb scalar of %s: the character on the tracker" % row[0], 1e-6)
		# back down for the next row
		ladder.climb_scalar = null
		tracker.global_transform.origin = ladder.to_global(Vector3(0, 1, 0.7))


# [what, the ladder's rotation (degrees) and scale, where the character leaves from relative to
# TOP, the push-off]. Within 0.1 of TOP (squared distance in single precision, compared in double
# precision with 0.01) the character gets an impulse of -400 times the tracker's Z axis, before
# it takes the world's orientation; farther away none.
const LEAVES := [
	["at TOP", Vector3.ZERO, Vector3.ONE, Vector3.ZERO, Vector3(0, 0, -PUSH_OFF)],
	["0.05 below TOP", Vector3.ZERO, Vector3.ONE, Vector3(0, -0.05, 0), Vector3(0, 0, -PUSH_OFF)],
	["0.1 away in single precision (the squared distance is the float nearest 0.01, below it)", Vector3.ZERO, Vector3.ONE, Vector3(0.06, 0.08, 0), Vector3(0, 0, -PUSH_OFF)],
	["a float farther (the squared distance is the float after it)", Vector3.ZERO, Vector3.ONE, Vector3(0.06, 0.08000000566244125, 0), Vector3.ZERO],
	["0.2 below TOP", Vector3.ZERO, Vector3.ONE, Vector3(0, -0.2, 0), Vector3.ZERO],
	["halfway up", Vector3.ZERO, Vector3.ONE, Vector3(0, -1.5, 0), Vector3.ZERO],
	["at the TOP of a ladder turned 90 degrees: along the tracker's -Z", Vector3(0, 90, 0), Vector3.ONE, Vector3.ZERO, Vector3(-PUSH_OFF, 0, 0)],
	["at the TOP of a ladder scaled by 2: the push grows with the tracker's Z axis", Vector3.ZERO, Vector3(2, 2, 2), Vector3.ZERO, Vector3(0, 0, -2 * PUSH_OFF)],
]


func test_leaving_pushes_off_only_near_top():
	_start()
	for row in LEAVES:
		var ladder := _ladder(row[1], row[2])
		# TOP at the ladder's origin, and the plain ladder's at the world's, so that the offsets
		# and the squared distances stay exact.
		ladder.get_node("TOP").translation = Vector3.ZERO
		ladder.get_node("BOTTOM").translation = Vector3(0, -3, 0)
		var top: Vector3 = ladder.get_node("TOP").global_transform.origin
		ladder.nearest_point = top + row[3]
		_character = _fresh_character(Vector3(0, 1, 3))
		_character.gravity_scale = 0.5  # whatever it was, it is 1.0 after leaving
		yield(tree, "physics_frame")
		_character.mount_ladder(ladder)
		yield(_rig.frames(2), "completed")
		var what: String = row[0] + ": "
		var tracker: Spatial = ladder.get_node(_character.name)
		expect_near(_character.global_transform.origin, top + row[3], what + "where the character leaves from", 0.0 if row[1] == Vector3.ZERO and row[2] == Vector3.ONE else 1e-6)
		var kept := Vector3(1, 0, 0)
		_character.linear_velocity = kept

		_character.leave_ladder()
		expect_eq(_character.global_transform.basis, _rig.world.global_transform.basis, what + "orientation, the world's")
		expect_near(_character.global_transform.origin, top + row[3], what + "position", 1e-6)
		expect_eq(_character.gravity_scale, 1.0, what + "gravity scale")
		expect_true(tracker.is_queued_for_deletion(), what + "the tracker is on its way out")
		yield(tree, "physics_frame")
		expect_near(_character.linear_velocity, kept + row[4] / _character.mass, what + "velocity after the push-off", 1e-4)
		expect_false(is_instance_valid(tracker), what + "the tracker is gone")
		ladder.queue_free()


# The character takes the world node's orientation as it is, scale and all.
func test_leaving_takes_the_world_orientation():
	_start()
	_rig.world.transform = Transform(Basis(Vector3.UP, 0.7).scaled(Vector3(1.5, 1.5, 1.5)), Vector3(5, 0, 0))
	var ladder := _ladder(Vector3(0, 60, 0), Vector3.ONE)
	_character = _fresh_character(Vector3(0, 1, 1))
	yield(tree, "physics_frame")
	_character.mount_ladder(ladder)
	yield(tree, "physics_frame")
	var at := _character.global_transform.origin
	_character.leave_ladder()
	expect_eq(_character.global_transform.basis, _rig.world.global_transform.basis, "orientation")
	expect_eq(_character.global_transform.origin, at, "position")


# --- ladders that break the contract, and calls out of turn ------------------------------------

func test_mounting_a_ladder_without_bottom_is_refused():
	expect_engine_error("has no Spatial \"BOTTOM\"")
	_start()
	var ladder := _ladder(Vector3.ZERO, Vector3.ONE)
	ladder.get_node("BOTTOM").free()
	yield(_refused_mount(ladder), "completed")


func test_mounting_a_ladder_without_its_route_is_refused():
	expect_engine_error("has no get_nearest_point_to_route")
	_start()
	var ladder: Spatial = load(LADDER).instance()
	ladder.set_script(null)
	fixture.add_child(ladder)
	yield(_refused_mount(ladder), "completed")


func test_mounting_again_while_on_a_ladder_is_refused():
	expect_engine_error("is on a ladder already")
	_start()
	var first := _ladder(Vector3.ZERO, Vector3.ONE)
	var second := _ladder(Vector3(0, 0, 0), Vector3.ONE)
	second.translation = Vector3(10, 0, 0)
	_character = _fresh_character(Vector3(0, 1, 1))
	yield(tree, "physics_frame")
	_character.mount_ladder(first)
	var on_first := _character.global_transform
	_character.mount_ladder(second)
	expect_false(second.has_node(_character.name), "a tracker under the second ladder")
	expect_true(first.has_node(_character.name), "the tracker under the first ladder")
	expect_eq(_character.global_transform, on_first, "the character stays on the first")


# A ladder without get_climb_scalar: every climbing step is skipped with an error line, and the
# character stays where it is.
func test_climbing_a_ladder_without_climb_scalar_skips_the_step():
	expect_engine_error("has no get_climb_scalar; the step is skipped")
	_start()
	var ladder := _ladder(Vector3.ZERO, Vector3.ONE)
	_character = _fresh_character(Vector3(0, 1, 1))
	yield(tree, "physics_frame")
	_character.mount_ladder(ladder)
	var on_it := _character.global_transform.origin
	var route_only := GDScript.new()
	route_only.source_code = "extends Spatial\nfunc get_nearest_point_to_route(p):\n\treturn p\n"
	route_only.reload()
	ladder.set_script(route_only)
	_rig.press("move_forward")
	yield(_rig.frames(4), "completed")
	expect_near(_character.global_transform.origin, on_it, "the character's position", 1e-6)
	expect_eq(_character.linear_velocity, Vector3.ZERO, "velocity")


# A ladder without TOP: leaving gives an error line and no push-off, and the rest of leaving
# goes on.
func test_leaving_a_ladder_without_top():
	expect_engine_error("has no Spatial \"TOP\"; no push-off")
	_start()
	var ladder := _ladder(Vector3.ZERO, Vector3.ONE)
	ladder.nearest_point = ladder.get_node("TOP").global_transform.origin
	_character = _fresh_character(Vector3(0, 1, 1))
	yield(tree, "physics_frame")
	_character.mount_ladder(ladder)
	var tracker: Spatial = ladder.get_node(_character.name)
	yield(tree, "physics_frame")
	ladder.get_node("TOP").free()
	_character.leave_ladder()
	expect_eq(_character.gravity_scale, 1.0, "gravity scale")
	expect_eq(_character.global_transform.basis, _rig.world.global_transform.basis, "orientation")
	expect_true(tracker.is_queued_for_deletion(), "the tracker is on its way out")
	yield(tree, "physics_frame")
	expect_near(_character.linear_velocity, Vector3.ZERO, "velocity: no push-off", 1e-6)


# climb_ladder and leave_ladder called by a script while the character is on no ladder.
func test_climbing_or_leaving_without_a_tracker():
	_start()
	_character = _fresh_character(Vector3(0, 1, 1))
	expect_engine_error("climb_ladder: %s is on no ladder" % _character.get_path())
	expect_engine_error("leave_ladder: %s is on no ladder" % _character.get_path())
	yield(tree, "physics_frame")
	var at := _character.global_transform
	_character.climb_ladder(CharacterRig.STEP)
	_character.leave_ladder()
	expect_eq(_character.global_transform, at, "the character's transform")
	expect_eq(_character.gravity_scale, 0.0, "gravity scale, untouched")


# The ladder is freed during the climb (its tracker with it): one error line, the character lets
# go (gravity scale 1.0) and walks on, here falling with gravity.
func test_ladder_freed_during_a_climb():
	expect_engine_error("the ladder tracker was freed during the climb")
	_rig = CharacterRig.new(self)
	_rig.serve()
	var ladder := _ladder(Vector3.ZERO, Vector3.ONE)
	_character = _fresh_character(Vector3(0, 1, 1))
	yield(tree, "physics_frame")
	_character.mount_ladder(ladder)
	_rig.press("move_forward")
	yield(_rig.frames(3), "completed")
	ladder.queue_free()
	yield(_rig.frames(4), "completed")
	expect_eq(_character.gravity_scale, 1.0, "gravity scale")
	expect_true(_character.linear_velocity.y < -0.1, "the character falls (velocity %s)" % _character.linear_velocity)
	expect_true(_character.linear_velocity.z < -0.1, "and drives forward in the air (velocity %s)" % _character.linear_velocity)


# --- the whole way ---------------------------------------------------------------------------

# In the course (res://scenes/movement/course.tscn), with the engine's gravity: the character
# walks across the floor to the ladder, mounts it with "use" once its use ray sees the ladder's
# area, climbs to the top and, with "use" again, is pushed off onto the ledge behind it.
func test_walk_across_the_floor_climb_the_ladder_and_push_off_at_the_top():
	_rig = CharacterRig.new(self)
	_rig.serve()
	var course: Spatial = _rig.add_scene(COURSE)
	var ladder: Spatial = course.get_node("Ladder")
	_character = _rig.add_character(Vector3.ZERO)
	_character.is_player = true
	var start := _character.global_transform.origin

	_rig.press("move_forward")
	expect_true(yield(_rig.wait_until(self, "_sees_the_ladder", 240), "completed"), "the use ray finds the ladder")
	var walked := _character.global_transform.origin
	expect_true(walked.z < start.z - 2.5, "walked across the floor (from %s to %s)" % [start, walked])
	expect_near(walked.y, 0.0, "walked on the floor (height)", 0.05)
	_rig.release("move_forward")
	_rig.press("use")
	expect_true(yield(_rig.wait_until(ladder, "has_node", 10, [_character.name]), "completed"), "mounted the ladder")
	_rig.release("use")

	var top: Vector3 = ladder.get_node("TOP").global_transform.origin
	_rig.press("move_forward")
	expect_true(yield(_rig.wait_until(self, "_close_to", 120, [top, 0.09]), "completed"), "climbed to the top (at %s)" % _character.global_transform.origin)
	yield(_rig.frames(5), "completed")
	expect_true(_close_to(top, 0.1), "stays at the top (at %s)" % _character.global_transform.origin)
	_rig.release("move_forward")

	_rig.press("use")
	expect_true(yield(_rig.wait_until(self, "_left", 10, [ladder]), "completed"), "left the ladder")
	_rig.release("use")
	yield(_rig.frames(60), "completed")
	var landed := _character.global_transform.origin
	var ledge: Spatial = course.get_node("Ledge")
	expect_true(landed.z < ledge.translation.z + 2.9, "pushed off over the ledge (at %s)" % landed)
	expect_near(landed.y, 3.0, "standing on the ledge (height)", 0.05)
	expect_eq(_character.gravity_scale, 1.0, "gravity scale")


func _sees_the_ladder() -> bool:
	var ray: RayCast = _character.get_node("Neck/Head/UseRay")
	return ray.is_colliding() and ray.get_collider() != null and ray.get_collider().name == "LadderArea"


func _close_to(point: Vector3, within: float) -> bool:
	return _character.global_transform.origin.distance_to(point) < within


func _left(ladder: Node) -> bool:
	return not ladder.has_node(_character.name) and _character.gravity_scale == 1.0


# --- the fixture ---------------------------------------------------------------------------

# The rig on this peer (network id 1, the character's master), without gravity or damping.
func _start() -> void:
	_rig = CharacterRig.new(self)
	_rig.serve()
	_rig.add_still_air()


# A new character at `position`, at rest and held without gravity; the one before goes.
func _fresh_character(position: Vector3) -> RigidBody:
	if is_instance_valid(_character):
		_character.free()
	_character = _rig.add_character(position)
	_character.gravity_scale = 0.0
	_character.is_player = true
	return _character


# A ladder double under the fixture, turned by `rotation` degrees and scaled by `scale`.
func _ladder(rotation: Vector3, scale: Vector3) -> Spatial:
	var ladder: Spatial = load(LADDER).instance()
	ladder.set_script(LadderDouble)
	ladder.rotation_degrees = rotation
	ladder.scale = scale
	fixture.add_child(ladder)
	return ladder


# Mounting `ladder` is refused: no tracker, and the character keeps its place, its velocity and
# its gravity.
func _refused_mount(ladder: Spatial) -> void:
	_character = _fresh_character(Vector3(0, 1, 1))
	_character.gravity_scale = 1.0
	yield(tree, "physics_frame")
	_character.linear_velocity = Vector3(1, 0, 0)
	var at := _character.global_transform
	var children := ladder.get_child_count()
	_character.mount_ladder(ladder)
	expect_eq(ladder.get_child_count(), children, "children of the ladder")
	expect_eq(_character.global_transform, at, "the character's transform")
	expect_eq(_character.linear_velocity, Vector3(1, 0, 0), "velocity")
	expect_eq(_character.gravity_scale, 1.0, "gravity scale")


func _expect_near_basis(got: Basis, expected: Basis, what: String) -> void:
	expect_near(got.x, expected.x, what + " (X axis)", 1e-5)
	expect_near(got.y, expected.y, what + " (Y axis)", 1e-5)
	expect_near(got.z, expected.z, what + " (Z axis)", 1e-5)
