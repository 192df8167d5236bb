# Sees every input event that reaches the scene's _input callbacks, so that a test knows when
# an event it parsed has been delivered (the engine buffers parsed events until the next frame).
extends Node

var events := []


func _input(event: InputEvent) -> void:
	events.append(event)
