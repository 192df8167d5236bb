# The game world of the test project: the node "GAMEWORLD", a direct child of the tree root.
# Characters find it by that name and call it by method name. It answers each call and
# records it, in order, with the peer that sent it, so that a test can read back what the
# characters asked of their world.
extends Spatial

# Emitted after each new entry of `calls`.
signal recorded(entry)

# What the world answers; a test may change these.
var client_id = null         # get_client_id; null: this peer's own network id (1 without one)
var chatting := false        # is_chatting_f
var hands_out_cam := true    # get_cam; false: hands out nothing
var cam_stand_in = null      # get_cam's answer in place of the camera, when set
# A method name -> the path (from this node) of a node that the call frees, with free(), before
# it answers: a game script that frees what a character keeps.
var frees_on_call := {}

# The character that the local user plays, or the text "NULL".
var player_char = "NULL"

# Every call received, oldest first: {"method": String, "args": Array, "from": int}, where
# "from" is the rpc sender (0 for a call made on this peer outside any remote call). Nodes
# among the arguments are kept as their NodePath, so that an entry is plain data.
var calls := []

onready var cam: Camera = $PlayerCam


func get_cam():
	record("get_cam", [])
	if cam_stand_in != null:
		return cam_stand_in
	return cam if hands_out_cam else null


func get_client_id():
	record("get_client_id", [])
	if client_id != null:
		return client_id
	if not get_tree().has_network_peer():
		return 1
	return get_tree().get_network_unique_id()


func is_chatting_f():
	record("is_chatting_f", [])
	return chatting


func get_players_info(peer_id, x):
	record("get_players_info", [peer_id, x])
	return "player_%s" % peer_id


func set_player_char(c):
	record("set_player_char", [c])
	player_char = c


remote func _call_on_server(request_name, payload):
	record("_call_on_server", [request_name, payload])


remote func game_killsound():
	record("game_killsound", [])


remote func game_hitsound():
	record("game_hitsound", [])


# Adds an entry to `calls`. The HUD and a test's own helpers record through here too.
func record(method: String, args: Array, extra := {}):
	var entry = {"method": method, "args": _plain(args), "from": _sender()}
	for key in extra:
		entry[key] = extra[key]
	calls.append(entry)
	emit_signal("recorded", entry)
	if frees_on_call.has(method) and has_node(frees_on_call[method]):
		get_node(frees_on_call[method]).free()


# Forgets what was recorded and what a test changed, and brings the camera home.
func reset():
	calls.clear()
	client_id = null
	chatting = false
	hands_out_cam = true
	cam_stand_in = null
	frees_on_call.clear()
	player_char = "NULL"
	if not is_instance_valid(cam):
		cam = ClippedCamera.new()
		cam.name = "PlayerCam"
		cam.set_script(load("res://addons/player_controller/PlayerCam.gdns"))
		add_child(cam)
	elif cam.get_parent() != self:
		if cam.get_parent() != null:
			cam.get_parent().remove_child(cam)
		add_child(cam)
	cam.transform = Transform.IDENTITY


func _sender() -> int:
	if not is_inside_tree() or not get_tree().has_network_peer():
		return 0
	return get_tree().get_rpc_sender_id()


func _plain(value):
	if value is Node:
		return value.get_path() if value.is_inside_tree() else NodePath(value.name)
	if value is Object:
		return str(value)
	if value is Array:
		var out := []
		for item in value:
			out.append(_plain(item))
		return out
	if value is Dictionary:
		var out := {}
		for key in value:
			out[_plain(key)] = _plain(value[key])
		return out
	return value
