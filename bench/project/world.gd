# A small game world for the benchmark: the node "GAMEWORLD" with the methods the characters
# call on it. This peer is the server (id 1) and nobody chats, so every character reads its
# input on every frame.
extends Spatial

onready var cam: Camera = $PlayerCam


func get_cam():
	return cam


func get_client_id():
	return 1


func is_chatting_f():
	return false


func get_players_info(peer_id, _x):
	return "player_%s" % peer_id


func set_player_char(_c):
	pass


remote func _call_on_server(_request_name, _payload):
	pass


remote func game_killsound():
	pass


remote func game_hitsound():
	pass
