# A straight ladder. Its route runs from its child BOTTOM to its child TOP; a climber stands on
# the route, faces the way BOTTOM faces and leaves at the top with a push towards BOTTOM's -Z.
# Its child LadderArea is what a character's use ray finds.
extends Spatial


# The point of the route nearest to `point` (global coordinates): its projection on the line
# from BOTTOM to TOP, kept between the two.
func get_nearest_point_to_route(point: Vector3) -> Vector3:
	return _end("BOTTOM").linear_interpolate(_end("TOP"), clamp(_scalar_of(point), 0.0, 1.0))


# How far up the route `point` lies: 0 at BOTTOM, 1 at TOP, below 0 or above 1 off the ends (the
# projection of `point` on the line through both). A real number.
func get_climb_scalar(point: Vector3):
	return _scalar_of(point)


func _scalar_of(point: Vector3) -> float:
	var bottom := _end("BOTTOM")
	var route := _end("TOP") - bottom
	return (point - bottom).dot(route) / route.length_squared()


func _end(child: String) -> Vector3:
	return (get_node(child) as Spatial).global_transform.origin
