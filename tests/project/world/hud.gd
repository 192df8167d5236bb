# The world's HUD. Characters tell it when the set of players changes; it notes that in the
# world's call record.
extends Node


func update_characters():
	get_parent().record("update_characters", [])
