# The least of a world that a character needs: the node "GAMEWORLD" under the tree's root that
# hands out the camera (get_cam) and says that the user is not typing in a chat (is_chatting_f).
extends Spatial

var cam: Camera


func get_cam():
	return cam


func is_chatting_f():
	return false
