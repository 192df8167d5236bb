# Counts the writes of a Spatial's local transform: every set_transform, set_rotation_degrees,
# rotate_x or rotate_y, also one that leaves the value as it was. Reads leave no trace.
extends Spatial

# Spatial's notification of a local transform change; 3.x does not name it in scripts.
const LOCAL_TRANSFORM_CHANGED := 44

var writes := 0


func _init() -> void:
	set_notify_local_transform(true)


func _notification(what: int) -> void:
	if what == LOCAL_TRANSFORM_CHANGED:
		writes += 1
