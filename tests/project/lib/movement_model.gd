# The forces that one movement step of a character adds, as the tests expect them, for the
# velocity `v` that the step moves with (see character_rig.gd for which velocity that is).
#
# Walking: on a floor the ground drag, against the whole velocity, of size mass * the
# horizontal speed relative to the floor * c_friction (4), and the drive along the walking
# direction: acceleration (80) * mass while that speed is below walk_speed, else
# (walk_speed - the speed along the direction) * mass. In the air no drag, and the drive
# acceleration * air_control (0.3) * mass while the speed along the direction is below 1.0.
# Swimming: the buoyancy (the weight, upwards), the water drag (-100 * velocity), the drive
# (swim_speed, 450, along the full head direction) and, with the jump held, half the weight up.
extends Reference

const Single := preload("res://lib/single.gd")

const ACCELERATION := 80.0
const AIR_CONTROL := 0.30000001192092896  # the single-precision 0.3
const AIR_LIMIT := 1.0
const C_FRICTION := 4.0
const WALK_SPEED := 5.0
const SWIM_SPEED := 450.0
const WATER_DRAG := -100.0


# The input of the actions pressed in `input` ({action: strength}): x forward, y right.
static func move_axis(input: Dictionary) -> Vector2:
	return Vector2(
		input.get("move_forward", 0.0) - input.get("move_backward", 0.0),
		input.get("move_right", 0.0) - input.get("move_left", 0.0)
	)


# The way to go of walking: X * right - Z * forward of the head's global basis, with its
# vertical part dropped, of length 1 (computed in single precision, as the character does).
static func walking_direction(aim: Basis, axis: Vector2) -> Vector3:
	var way := aim.x * axis.y - aim.z * axis.x
	var level_length := Single.sqrt32(Single.add(Single.mul(way.x, way.x), Single.mul(way.z, way.z)))
	if level_length == 0.0:
		return Vector3.ZERO
	return Vector3(Single.div(way.x, level_length), 0, Single.div(way.z, level_length))


# The way to swim: X * right - Z * forward of the head's global basis, pitch included.
static func swimming_direction(aim: Basis, axis: Vector2) -> Vector3:
	return (aim.x * axis.y - aim.z * axis.x).normalized()


static func walk_force(v: Vector3, direction: Vector3, on_floor: bool, mass: float, floorspeed := Vector3.ZERO, walk_speed := WALK_SPEED) -> Vector3:
	var relative := Vector2(v.x - floorspeed.x, v.z - floorspeed.z)
	var cspeed := relative.length()
	var proj_vel := relative.x * direction.x + relative.y * direction.z
	if not on_floor:
		if AIR_LIMIT - proj_vel > 0.0:
			return direction * ACCELERATION * AIR_CONTROL * mass
		return Vector3.ZERO
	var drag := v.normalized() * (-mass * cspeed) * C_FRICTION
	if walk_speed - cspeed > 0.0:
		return drag + direction * ACCELERATION * mass
	return drag + direction * (walk_speed - proj_vel) * mass


static func swim_force(v: Vector3, way: Vector3, jumping: bool, weight: float) -> Vector3:
	var force := Vector3.UP * weight + v * WATER_DRAG + way * SWIM_SPEED
	if jumping:
		force += Vector3.UP * weight * 0.5
	return force
