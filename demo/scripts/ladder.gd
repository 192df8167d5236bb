# A straight ladder from its BOTTOM to its TOP. A character on it asks where on the
# route it starts (get_nearest_point_to_route) and, for every step, how far along the
# route a position lies (get_climb_scalar: 0 at BOTTOM, 1 at TOP, off the ladder
# outside 0..1).
extends Spatial

onready var bottom = $BOTTOM
onready var top = $TOP


func get_nearest_point_to_route(point):
	var a = bottom.global_transform.origin
	var b = top.global_transform.origin
	return a + (b - a) * clamp(_along(point, a, b), 0.0, 1.0)


func get_climb_scalar(point):
	return _along(point, bottom.global_transform.origin, top.global_transform.origin)


func _along(point, a, b):
	var route = b - a
	return (point - a).dot(route) / route.length_squared()
