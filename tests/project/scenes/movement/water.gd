# A body of water: every body that enters it and answers enter_water is told so, and told
# exit_water when it leaves.
extends Area

# The bodies inside that were told enter_water, in the order they came.
var swimmers := []


func _ready():
	connect("body_entered", self, "_on_body_entered")
	connect("body_exited", self, "_on_body_exited")


func _on_body_entered(body: Node):
	if body.has_method("enter_water"):
		body.enter_water()
		swimmers.append(body)


func _on_body_exited(body: Node):
	if body in swimmers:
		swimmers.erase(body)
		if body.has_method("exit_water"):
			body.exit_water()
