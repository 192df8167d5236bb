# A ladder (res://scenes/movement/ladder.gd) whose answers a test can fix, and which notes what
# it was asked. Put it on an instance of res://scenes/movement/ladder.tscn before it enters the
# tree.
extends "res://scenes/movement/ladder.gd"

var nearest_point = null  # a Vector3 to answer get_nearest_point_to_route with; null: the route's
var climb_scalar = null  # a number to answer get_climb_scalar with; null: the route's
var asked_points := []  # every point that get_climb_scalar was asked about, in order
# A method name -> the path (from the ladder) of a node that the call frees, with free(), before
# it answers; the tracker is the child named like the character.
var frees_on_call := {}


func get_nearest_point_to_route(point: Vector3) -> Vector3:
	_free_for("get_nearest_point_to_route")
	if nearest_point != null:
		return nearest_point
	return .get_nearest_point_to_route(point)


func get_climb_scalar(point: Vector3):
	asked_points.append(point)
	_free_for("get_climb_scalar")
	if climb_scalar != null:
		return climb_scalar
	return .get_climb_scalar(point)


func _free_for(method: String) -> void:
	if frees_on_call.has(method) and has_node(frees_on_call[method]):
		get_node(frees_on_call[method]).free()
