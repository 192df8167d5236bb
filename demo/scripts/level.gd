# The level: the static blocks (level_blocks.gd), the ladder, the cart, the pool, the
# ferry and the spawn points where the server puts new characters.
extends Spatial

onready var spawns = $Spawns


func spawn_transform(spawn_name):
	var point = spawns.get_node_or_null(spawn_name)
	if point == null:
		point = spawns.get_child(0)
	return point.global_transform


# The spawn point for a new player: the wished one if it is free, else the first free one.
func free_spawn(wish, used):
	if wish != "" and spawns.has_node(wish) and not wish in used:
		return wish
	for point in spawns.get_children():
		if not point.name in used:
			return point.name
	return spawns.get_child(0).name


func machines():
	return [$Cart]
