# Notes when the tree's idle step ends: with the highest process priority, its _process
# runs after every other one.
extends Node

var ticks := 0


func _ready():
	process_priority = 1000


func _process(_delta):
	ticks = OS.get_ticks_usec()
