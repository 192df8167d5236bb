# One engine process of the multiplayer test rig: the server or one of the clients.
#
# tests/mp_driver.py starts every process with this scene and, after "--":
#   --mp-name=NAME        how messages name this process ("server", "client 1", ...)
#   --mp-role=ROLE        "server" or "client"
#   --mp-net-port=PORT    the game's UDP port on 127.0.0.1
#   --mp-peers=N          how many processes play, the server included
#   --mp-control=PORT     the driver's TCP port on 127.0.0.1
#   --mp-lifetime=SECONDS the watchdog: the process ends after this long, whatever happens
#
# The process puts the test world at /root/GAMEWORLD, joins the game and greets every other
# peer with a hello that it repeats until the peer acknowledges it (the engine can drop a
# remote call made in the frame in which the connection comes up). Then it carries out the
# driver's commands, one JSON object a line, in the order they come:
#   {"id": N, "op": "run", "exprs": [TEXT, ...]}          evaluate each, reply with the last value
#   {"id": N, "op": "wait", "expr": TEXT, "frames": F}    reply once TEXT is true; fail after F frames
# Each TEXT is a GDScript expression evaluated on this node: it can use the helpers below
# (ch, spawn, state, mark, ...) and whatever they return, e.g.
#   ch("Char1").rpc("damage", 30, "test", [4, "player_4"], "")
# A reply is {"id": N, "ok": true, "value": V} or {"id": N, "ok": false, "error": TEXT},
# with V in the typed form of `_wire`.
#
# Physics is held still (the tree is paused; this node alone goes on processing), so that a
# character's transform and velocity change only through the calls under test. A case that
# needs the engine's physics and the characters' own frames (walking, input, the use ray)
# starts them with set_physics(true) once its world is set up; reset holds them still again.
#
# The process ends by itself when the driver's connection closes, when no command has come
# for IDLE_LIMIT_MS, or after its lifetime.
extends Node

const CHARACTER_SCENE := "res://scenes/character.tscn"
const CHARACTER_SCRIPT := "res://addons/player_controller/PlayerController.gdns"
const WEAPON_SCENE := "res://scenes/weapons/w_Rockets.tscn"
const WORLD_SCENE := "res://world/world.tscn"
const MachineScript := preload("res://mp/machine.gd")
const MACHINE_SCENE := "res://mp/machine.tscn"

const HELLO_EVERY_FRAMES := 10
const CONNECT_LIMIT_MS := 15000
const IDLE_LIMIT_MS := 120000

var proc_name := "?"
var role := "client"
var net_port := 0
var peer_count := 1
var control_port := 0
var lifetime_ms := 600000

var world: Spatial            # the test world, wherever a case has put it
var characters: Node          # where characters are spawned: the world's "Characters"
var net_error := OK
var acked := {}               # peer id -> true once that peer answered our hello
var marks := {}               # peer id -> the latest mark token received from it

var _tcp := StreamPeerTCP.new()
var _greeted := false
var _inbox := ""
var _queue := []              # commands not yet answered, oldest first
var _wait_frames := 0         # frames the head command of `_queue` has waited
var _frame := 0
var _last_command_ms := 0
var _flushed := -1            # the last world record whose deferred note has run
var _generation := 0          # counts resets, so that a note from before one is ignored
var _last_frame_usec := 0
var _longest_gap_usec := 0    # the longest time between two frames since reset_frame_gap()


func _ready():
	_parse_args()
	pause_mode = Node.PAUSE_MODE_PROCESS
	get_tree().paused = true
	Engine.target_fps = 60   # frames are the unit of every wait; no need to spin faster

	world = load(WORLD_SCENE).instance()
	characters = world.get_node("Characters")
	world.connect("recorded", self, "_on_world_recorded")
	# The root is still setting up its children while the main scene gets ready.
	get_tree().root.call_deferred("add_child", world)
	call_deferred("_watch_camera")

	_start_network()
	_tcp.connect_to_host("127.0.0.1", control_port)
	_last_command_ms = OS.get_ticks_msec()


func _parse_args():
	for arg in OS.get_cmdline_args():
		if not arg.begins_with("--mp-") or arg.find("=") < 0:
			continue
		var key: String = arg.substr(5, arg.find("=") - 5)
		var value: String = arg.substr(arg.find("=") + 1)
		match key:
			"name": proc_name = value
			"role": role = value
			"net-port": net_port = int(value)
			"peers": peer_count = int(value)
			"control": control_port = int(value)
			"lifetime": lifetime_ms = int(value) * 1000


func _start_network():
	var peer := NetworkedMultiplayerENet.new()
	if role == "server":
		peer.set_bind_ip("127.0.0.1")
		net_error = peer.create_server(net_port, max(peer_count - 1, 1))
	else:
		net_error = peer.create_client("127.0.0.1", net_port)
	if net_error == OK:
		get_tree().network_peer = peer


func _process(_delta):
	_frame += 1
	var now_usec := OS.get_ticks_usec()
	if _last_frame_usec > 0:
		_longest_gap_usec = int(max(_longest_gap_usec, now_usec - _last_frame_usec))
	_last_frame_usec = now_usec
	var now := OS.get_ticks_msec()
	if now > lifetime_ms:
		_quit(3, "the watchdog ended the process after %d s" % (lifetime_ms / 1000))
		return
	if now - _last_command_ms > IDLE_LIMIT_MS:
		_quit(3, "no command from the driver for %d s" % (IDLE_LIMIT_MS / 1000))
		return
	if _frame % HELLO_EVERY_FRAMES == 0:
		_send_hellos()
	_serve_driver(now)


func _quit(code: int, why: String):
	printerr("MPRig %s: %s" % [proc_name, why])
	set_process(false)
	get_tree().quit(code)


# --- the hello --------------------------------------------------------------------------

func _send_hellos():
	if not get_tree().has_network_peer():
		return
	for id in get_tree().get_network_connected_peers():
		if not acked.has(id):
			rpc_id(id, "_hello")


remote func _hello():
	rpc_id(get_tree().get_rpc_sender_id(), "_hello_ack")


remote func _hello_ack():
	acked[get_tree().get_rpc_sender_id()] = true


# True once every other peer has acknowledged our hello.
func net_ready() -> bool:
	return net_error == OK and acked.size() >= peer_count - 1


func net_status() -> String:
	var connected = get_tree().get_network_connected_peers() if get_tree().has_network_peer() else []
	return "connected to %s, hello acknowledged by %s, %d expected" % [connected, acked.keys(), peer_count - 1]


func id() -> int:
	return get_tree().get_network_unique_id()


# --- marks: a flush of the remote calls sent so far ----------------------------------------
# Remote calls from one peer arrive in the order they were sent. A peer that has received
# mark T from every other peer has therefore received everything that they sent before T.

func mark(token: int):
	rpc("_mark", token)


remote func _mark(token: int):
	marks[get_tree().get_rpc_sender_id()] = token


func has_mark_from(peer_id: int, token: int) -> bool:
	return marks.get(peer_id, -1) >= token


func has_mark_from_all(token: int) -> bool:
	for peer_id in get_tree().get_network_connected_peers():
		if not has_mark_from(peer_id, token):
			return false
	return true


# Writes a line that the driver waits for on this process's error output, so that it knows
# that every line written before it has reached it.
func stderr_mark(token: int):
	printerr("@@mp-sync %d" % token)


# The same on the standard output (where the characters' console lines go).
func stdout_mark(token: int):
	print("@@mp-sync %d" % token)


# The longest time between two frames since reset_frame_gap(), in milliseconds: how long a
# call held up this process's main loop.
func reset_frame_gap():
	_longest_gap_usec = 0


func longest_frame_gap_ms() -> float:
	return _longest_gap_usec / 1000.0


# A PoolByteArray of `size` zero bytes: a value without a literal, for the commands.
func bytes(size: int) -> PoolByteArray:
	var value := PoolByteArray()
	value.resize(size)
	return value


# The idle frames this process has run; a case waits on it to hold an input over frames.
func frame() -> int:
	return _frame


# --- input ---------------------------------------------------------------------------------
# The engine's input actions of this process (the actions of the project's input map), as a
# user would press them; a character reads them in its frame when its is_player is true.

func press(action: String, strength := 1.0):
	Input.action_press(action, strength)


func release(action: String):
	Input.action_release(action)


# --- physics -----------------------------------------------------------------------------

# Runs the engine's physics and every node's frames (on = true), or holds them still.
func set_physics(on: bool):
	get_tree().paused = not on


# --- characters --------------------------------------------------------------------------

func ch(name: String) -> Node:
	return characters.get_node_or_null(name)


# Adds a character named `name` under the characters' node: an instance of the shared character
# scene, given the PlayerController script if the scene carries none. `variant` changes the scene
# before the character gets ready:
#   ""               the character scene as it is
#   "no_nav"         without its "NavigationAgent"
#   "spatial_tag"    its "Nametag" a plain Spatial
#   "camera_head"    its "Neck/Head" a Camera (with the head's children)
#   "walker"         a body that walks as a player's does: its rotation locked, so that it
#                    stays upright, and never asleep, so that its master sends every step
func spawn(name: String, variant := "", origin := Vector3()) -> NodePath:
	var c: Spatial = load(CHARACTER_SCENE).instance()
	if c.get_script() == null:
		c.set_script(load(CHARACTER_SCRIPT))
	c.name = name
	match variant:
		"no_nav":
			var nav = c.get_node("NavigationAgent")
			c.remove_child(nav)
			nav.free()
		"spatial_tag":
			_replace(c.get_node("Nametag"), Spatial.new())
		"camera_head":
			_replace(c.get_node("Neck/Head"), Camera.new())
		"walker":
			c.axis_lock_angular_x = true
			c.axis_lock_angular_y = true
			c.axis_lock_angular_z = true
			c.can_sleep = false
		"":
			pass
		_:
			push_error("spawn: no variant \"%s\"" % variant)
	c.transform.origin = origin
	characters.add_child(c)
	var tag = c.get_node_or_null("Nametag")
	if tag != null:
		tag.connect("visibility_changed", self, "_on_tag_visibility_changed", [c, tag])
	return c.get_path()


# Puts a machine with a "SteerArea" (res://mp/machine.tscn) at `origin` in the world, under its
# "Machines", for a use ray to find.
func add_machine(name: String, origin := Vector3()) -> NodePath:
	var m: Spatial = load(MACHINE_SCENE).instance()
	m.name = name
	m.transform.origin = origin
	_world_holder("Machines").add_child(m)
	return m.get_path()


# Puts an instance of a scene (a floor, say) at `origin` in the world, under its "Fixtures".
func add_fixture(scene: String, origin := Vector3()) -> NodePath:
	var f: Spatial = load(scene).instance()
	f.transform.origin = origin
	_world_holder("Fixtures").add_child(f)
	return f.get_path()


# What the character's use ray hits: the path of its collider, or null.
func use_ray_target(char_name: String):
	var ray: RayCast = ch(char_name).get_node("Neck/Head/UseRay")
	if not ray.is_colliding() or not is_instance_valid(ray.get_collider()):
		return null
	return ray.get_collider().get_path()


# The world's child `holder_name`, a Spatial made on first use; reset frees it.
func _world_holder(holder_name: String) -> Spatial:
	var holder = world.get_node_or_null(holder_name)
	if holder == null:
		holder = Spatial.new()
		holder.name = holder_name
		world.add_child(holder)
	return holder


func _replace(old: Node, new: Node):
	new.name = old.name
	old.replace_by(new)
	old.free()


# Gives a character a machine on this peer, through its own take_control_of_machine.
func give_machine(char_name: String) -> NodePath:
	var holder := _world_holder("Machines")
	var m := RigidBody.new()
	m.name = "MachineOf" + char_name
	m.mode = RigidBody.MODE_STATIC
	m.set_script(MachineScript)
	holder.add_child(m)
	ch(char_name).take_control_of_machine(m)
	return m.get_path()


# What this peer's copy of a character shows; {"exists": false} when it has none.
func state(name: String) -> Dictionary:
	var c = ch(name)
	if c == null:
		return {"exists": false}
	var tag = c.get_node_or_null("Nametag")
	var weapons := 0
	for child in c.get_children():
		if child.filename == WEAPON_SCENE:
			weapons += 1
	return {
		"exists": true,
		"queued_for_deletion": c.is_queued_for_deletion(),
		"health": c.get("health"),
		"is_player": c.get("is_player"),
		"master": c.get_network_master(),
		"tag_text": tag.text if tag is Label3D else null,
		"tag_visible": tag.visible if tag is Spatial else null,
		"transform": c.transform,
		"velocity": c.linear_velocity,
		"body_velocity": PhysicsServer.body_get_state(c.get_rid(), PhysicsServer.BODY_STATE_LINEAR_VELOCITY),
		"angular_velocity": c.angular_velocity,
		"mass": c.mass,
		"head": _path_and_class(c.call("get_head")),
		"neck": _path_and_class(c.call("get_neck")),
		"weapons": weapons,
	}


func _path_and_class(node):
	if node == null or not is_instance_valid(node):
		return null
	return [node.get_path(), node.get_class()]


# Changes what the world answers: client_id, chatting, hands_out_cam.
func set_world(property: String, value):
	world.set(property, value)


func calls() -> Array:
	return world.calls


func camera_path():
	var cam = world.cam
	if not is_instance_valid(cam) or not cam.is_inside_tree():
		return null
	return cam.get_parent().get_path()


# --- a game's answer to a client's request -------------------------------------------------
# A client asks the server to act on a character, and the server's handler answers as a game's
# `_call_on_server` would: with a plain call of the character's `method`, or through rpc.

func ask_server(char_name: String, method: String, args: Array, through_rpc: bool):
	rpc_id(1, "_answer_request", char_name, method, args, through_rpc)


remote func _answer_request(char_name: String, method: String, args: Array, through_rpc: bool):
	var c = ch(char_name)
	if through_rpc:
		c.callv("rpc", [method] + args)
	else:
		c.callv(method, args)


# --- worlds that break the contract (for the set-up cases) -------------------------------

# Moves the world under /root/Elsewhere: there is then no "GAMEWORLD" under the root.
func move_world_off_root():
	var holder := Node.new()
	holder.name = "Elsewhere"
	get_tree().root.remove_child(world)
	holder.add_child(world)
	get_tree().root.add_child(holder)


# Puts a plain Spatial named "GAMEWORLD", with no script, under the root in the world's place;
# characters are spawned under its "Characters". The real world keeps recording.
func use_bare_world():
	world.name = "GAMEWORLD_real"
	var bare := Spatial.new()
	bare.name = "GAMEWORLD"
	var holder := Spatial.new()
	holder.name = "Characters"
	bare.add_child(holder)
	get_tree().root.add_child(bare)
	characters = holder


# --- between cases -----------------------------------------------------------------------

# Holds physics still, lets go of every input action, frees every character, machine and
# fixture, brings the world back to /root/GAMEWORLD and clears its record.
func reset():
	set_physics(false)
	for action in InputMap.get_actions():
		Input.action_release(action)
	world.reset()   # first, to bring the camera home: it may hang under a character
	_free_children(characters)
	for holder_name in ["Machines", "Fixtures"]:
		var holder = world.get_node_or_null(holder_name)
		if holder != null:
			world.remove_child(holder)
			holder.free()
	var root := get_tree().root
	var bare = root.get_node_or_null("GAMEWORLD")
	if bare != null and bare != world:
		root.remove_child(bare)
		bare.free()
	var parent = world.get_parent()
	if parent != root:
		parent.remove_child(world)
		if parent.name == "Elsewhere":
			root.remove_child(parent)
			parent.free()
		root.add_child(world)
	world.name = "GAMEWORLD"
	characters = world.get_node("Characters")
	world.calls.clear()   # again: moving the world home moved the camera
	_generation += 1
	_flushed = -1
	_watch_camera()


func _free_children(node: Node):
	for child in node.get_children():
		node.remove_child(child)
		child.free()


# --- what the world's record gets from the rig -------------------------------------------
# The name tag's visibility, when it changes, and the camera's moves. A camera moves by
# deferred calls, after the call that moved it has returned; its entry says which record
# entry came last before that call ("after"), so a test can put it in the order of calls.

func _watch_camera():
	var cam = world.cam
	if is_instance_valid(cam) and not cam.is_connected("tree_entered", self, "_on_camera_entered"):
		cam.connect("tree_entered", self, "_on_camera_entered")


func _on_camera_entered():
	world.record("camera_entered", [world.cam.get_parent()], {"after": _flushed})


func _on_tag_visibility_changed(c: Node, tag: Spatial):
	world.record("nametag_visible", [c, tag.visible])


func _on_world_recorded(_entry):
	call_deferred("_note_flushed", world.calls.size() - 1, _generation)


func _note_flushed(index: int, generation: int):
	if generation == _generation:
		_flushed = index


# --- the driver's commands ---------------------------------------------------------------

func _serve_driver(now: int):
	var status := _tcp.get_status()
	if status == StreamPeerTCP.STATUS_CONNECTING:
		if now > CONNECT_LIMIT_MS:
			_quit(4, "could not reach the driver on port %d" % control_port)
		return
	if status != StreamPeerTCP.STATUS_CONNECTED:
		_quit(0 if _greeted else 4, "the driver's connection is closed")
		return
	if not _greeted:
		_greeted = true
		_send({"hello": proc_name, "pid": OS.get_process_id(), "net_error": net_error})

	var available := _tcp.get_available_bytes()
	if available > 0:
		var got = _tcp.get_data(available)
		_inbox += (got[1] as PoolByteArray).get_string_from_utf8()
		var cut := _inbox.find("\n")
		while cut >= 0:
			var line := _inbox.substr(0, cut)
			_inbox = _inbox.substr(cut + 1)
			var parsed := JSON.parse(line)
			if parsed.error == OK and parsed.result is Dictionary:
				_queue.append(parsed.result)
			else:
				_send({"id": -1, "ok": false, "error": "%s: unreadable command: %s" % [proc_name, line]})
			cut = _inbox.find("\n")
		_last_command_ms = now

	while not _queue.empty():
		var command: Dictionary = _queue[0]
		var reply = _carry_out(command)
		if reply == null:
			return   # a wait that goes on next frame
		_queue.pop_front()
		_wait_frames = 0
		reply["id"] = int(command.get("id", -1))
		_send(reply)


# The reply to a command, or null while a wait goes on.
func _carry_out(command: Dictionary):
	match command.get("op"):
		"run":
			var value = null
			for text in command.get("exprs", []):
				var result = _evaluate(text)
				if not result[0]:
					return {"ok": false, "error": result[1]}
				value = result[1]
			return {"ok": true, "value": _wire(value)}
		"wait":
			var result = _evaluate(command.get("expr", ""))
			if not result[0]:
				return {"ok": false, "error": result[1]}
			if result[1]:
				return {"ok": true, "value": _wait_frames}
			_wait_frames += 1
			var limit := int(command.get("frames", 600))
			if _wait_frames > limit:
				return {"ok": false, "error": "not reached in %d frames" % limit, "timeout": true}
			return null
	return {"ok": false, "error": "unknown command %s" % command}


func _evaluate(text: String) -> Array:
	var expression := Expression.new()
	if expression.parse(text) != OK:
		return [false, "cannot parse `%s`: %s" % [text, expression.get_error_text()]]
	var value = expression.execute([], self, true)
	if expression.has_execute_failed():
		return [false, "`%s` failed: %s" % [text, expression.get_error_text()]]
	return [true, value]


func _send(message: Dictionary):
	_tcp.put_data((JSON.print(message) + "\n").to_utf8())


# A value in JSON with its engine type kept: numbers other than integers, vectors, transforms,
# paths and dictionaries (whose key order JSON objects do not keep) become {"$": TYPE, "v": ...}.
func _wire(value):
	match typeof(value):
		TYPE_NIL, TYPE_BOOL, TYPE_INT, TYPE_STRING:
			return value
		TYPE_REAL:
			return {"$": "float", "v": _real(value)}
		TYPE_VECTOR3:
			return {"$": "Vector3", "v": _reals([value.x, value.y, value.z])}
		TYPE_TRANSFORM:
			var b: Basis = value.basis
			var o: Vector3 = value.origin
			return {"$": "Transform", "v": _reals([b.x.x, b.x.y, b.x.z, b.y.x, b.y.y, b.y.z, b.z.x, b.z.y, b.z.z, o.x, o.y, o.z])}
		TYPE_NODE_PATH:
			return {"$": "NodePath", "v": str(value)}
		TYPE_DICTIONARY:
			var pairs := []
			for key in value:
				pairs.append([_wire(key), _wire(value[key])])
			return {"$": "Dictionary", "v": pairs}
		TYPE_ARRAY:
			var items := []
			for item in value:
				items.append(_wire(item))
			return items
		TYPE_OBJECT:
			if value is Node and value.is_inside_tree():
				return {"$": "NodePath", "v": str(value.get_path())}
			return {"$": "Object", "v": str(value)}
	return {"$": "other", "v": str(value)}


# JSON has no NaN or infinity: they go as the texts "nan", "inf" and "-inf", which the driver reads
# back as floats.
func _real(x: float):
	return x if not (is_nan(x) or is_inf(x)) else str(x)


func _reals(values: Array) -> Array:
	var out := []
	for x in values:
		out.append(_real(x))
	return out
