# The world's HUD: the characters tell it when the set of players changes.
extends Node


func update_characters():
	pass
