# The forward input of a character read back through its climb. On a ladder the character's
# physics step moves it along its tracker's Y axis by move_axis.x * climb_speed * step, so the
# distance of one step, divided by CLIMB_SPEED * STEP, is the move_axis.x that the step used: the
# value that the input step (_process) of the frame before wrote. The climb is the physics step
# of the character's network master, so the probe needs a character that is its own master.
#
#   var probe = ClimbProbe.new(test, rig, character)   # mounts a ladder of its own
#   rig.press("move_forward")                          # in a physics frame k
#   var x = yield(probe.climbs(1), "completed")        # [the x of step k + 1], here [1.0]
extends Reference

const LADDER := "res://scenes/movement/ladder.tscn"
const CLIMB_SPEED := 5.0
const STEP := 1.0 / 60.0
# Where the probe's ladder stands, away from everything else of a test; the character rides it
# halfway up, so that it can climb both ways for many steps.
const PLACE := Vector3(40, 0, 0)
const HALFWAY := Vector3(0, 1.5, 0.7)

var test  # the test case (res://lib/test_case.gd)
var ladder: Spatial
var character: RigidBody


func _init(test_case, rig, climber: RigidBody) -> void:
	test = test_case
	character = climber
	ladder = rig.add_scene(LADDER, PLACE)
	character.global_transform.origin = ladder.to_global(HALFWAY)
	character.mount_ladder(ladder)


# The tracker that the character rides, or null once it is off the ladder.
func tracker() -> Spatial:
	var found := ladder.get_node_or_null(character.name) as Spatial
	return found if found != null and not found.is_queued_for_deletion() else null


func on_the_ladder() -> bool:
	return tracker() != null


# The move_axis.x of each of the next `count` physics steps, rounded to 1e-4 (the positions are
# single-precision). Call it in a physics frame k: the first value is that of step k + 1, which
# the input step of frame k wrote.
func climbs(count: int) -> Array:
	var seen := []
	yield(test.tree, "physics_frame")
	for _step in count:
		var before := _height()
		yield(test.tree, "physics_frame")
		seen.append(stepify((_height() - before) / (CLIMB_SPEED * STEP), 0.0001))
	return seen


# Puts the character halfway up again.
func back_to_halfway() -> void:
	var riding := tracker()
	if riding != null:
		riding.global_transform.origin = ladder.to_global(HALFWAY)


func _height() -> float:
	var riding := tracker()
	return riding.global_transform.origin.y if riding != null else NAN
