# A pool of water. Every body that comes in is told enter_water, and exit_water when
# it is out again; this runs on every peer, for every copy of a character (only the
# copy on the character's network master swims with it).
extends Area

signal swimmer_entered(body)
signal swimmer_left(body)


func _ready():
	connect("body_entered", self, "_on_body_entered")
	connect("body_exited", self, "_on_body_exited")


func _on_body_entered(body):
	if body.has_method("enter_water"):
		body.enter_water()
		emit_signal("swimmer_entered", body)


func _on_body_exited(body):
	if body.has_method("exit_water"):
		body.exit_water()
		emit_signal("swimmer_left", body)
