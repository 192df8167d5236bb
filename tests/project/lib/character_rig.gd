# A character in the real engine for one test case: the test world as GAMEWORLD, a network peer
# (so that the character can be its own network master), the character itself and the input
# actions that drive it. The rig is a node under the case's fixture; when the fixture goes, it
# closes the peers and lets go of the input.
#
#   var rig = CharacterRig.new(self)     # self: the test case
#   rig.serve()                          # this process is peer 1, alone
#   var character = rig.add_character(Vector3(0, 0.06, 0))
#   rig.press("move_forward")
#   var seen = yield(rig.velocities(character, 4), "completed")
#
# Timing (Bullet, one physics step per frame): in frame k the tree's "physics_frame" signal
# comes first (a case that yields on it resumes there), then every _physics_process, then
# every _integrate_forces, then the step. So the linear velocity that a case reads in frame k is
# the one that the character's _integrate_forces read in frame k - 1, which its _physics_process
# of frame k walks with; the forces that it adds in frame k act in the step of frame k and show
# in what the case reads in frame k + 2. An impulse changes the velocity at once: one applied in
# frame k shows in frame k + 1. Input pressed in frame k is read by the character's _process at
# the end of frame k and moves it from frame k + 1 on.
extends Node

const WORLD_SCENE := "res://world/world.tscn"
const CHARACTER_SCENE := "res://scenes/character.tscn"
const CHARACTER_SCRIPT := preload("res://addons/player_controller/PlayerController.gdns")
const PeerMirror := preload("res://lib/peer_mirror.gd")

# The input actions that PlayerController reads.
const ACTIONS := ["move_forward", "move_backward", "move_left", "move_right", "move_jump", "use", "fire", "fire2"]
# The length of a physics step under tests/run_engine_tests.sh (--fixed-fps 60).
const STEP := 1.0 / 60.0
# The mass that the rig gives a character: anything but 1 shows whether a force is scaled by it.
const MASS := 80.0
# The most frames that `join` waits for the connection.
const CONNECT_FRAMES := 300

var test  # the test case (res://lib/test_case.gd)
var world: Spatial
var still_air: Area  # res://scenes/movement/still_air.tscn once add_still_air made it
# The calls that reached the other peer of `join`, as peer_mirror.gd notes them.
var mirrored_calls := []

var _added_actions := []
var _server_api: MultiplayerAPI
var _server_peer: NetworkedMultiplayerENet
var _client_peer: NetworkedMultiplayerENet


func _init(test_case) -> void:
	randomize()
	test = test_case
	name = "CharacterRig"
	test.fixture.add_child(self)
	world = test.free_later(load(WORLD_SCENE).instance())
	test.tree.root.add_child(world)
	for action in ACTIONS:
		if not InputMap.has_action(action):
			InputMap.add_action(action)
			_added_actions.append(action)


# --- the network ---------------------------------------------------------------------------

# Makes this process a game server without clients: its network id is 1, the default network
# master of every node.
func serve() -> void:
	_server_peer = NetworkedMultiplayerENet.new()
	_server_peer.set_bind_ip("127.0.0.1")
	var port := _free_port()
	if port == 0 or _server_peer.create_server(port, 1) != OK:
		test.fail("the rig", "a server on a free loopback port", "none")
		return
	test.tree.network_peer = _server_peer


# Makes this process a client with a network id other than 1, connected to a server that runs in
# this process too, on a MultiplayerAPI of its own. The server side has a mirror of the world
# and of each character named in `character_names` (peer_mirror.gd), at the paths where they are
# here, so that the calls that this peer sends to the server arrive and are noted in
# `mirrored_calls`. Yields until the connection is up.
func join(character_names := ["Character"]) -> void:
	var side := Node.new()
	side.name = "ServerSide"
	add_child(side)
	_add_mirror(side, "GAMEWORLD")
	var fixture_mirror := Node.new()
	fixture_mirror.name = test.fixture.name
	side.add_child(fixture_mirror)
	for character_name in character_names:
		_add_mirror(fixture_mirror, character_name)

	_server_peer = NetworkedMultiplayerENet.new()
	_server_peer.set_bind_ip("127.0.0.1")
	var port := _free_port()
	if port == 0 or _server_peer.create_server(port, 1) != OK:
		test.fail("the rig", "a server on a free loopback port", "none")
		yield(test.tree, "idle_frame")
		return
	_server_api = MultiplayerAPI.new()
	_server_api.set_root_node(side)
	_server_api.network_peer = _server_peer

	_client_peer = NetworkedMultiplayerENet.new()
	_client_peer.create_client("127.0.0.1", port)
	test.tree.network_peer = _client_peer
	for _frame in CONNECT_FRAMES:
		yield(test.tree, "idle_frame")
		if _client_peer.get_connection_status() == NetworkedMultiplayerPeer.CONNECTION_CONNECTED:
			return
	test.fail("the rig", "the client connected within %d frames" % CONNECT_FRAMES, "no connection")


# Starts the network in one of two roles and yields until it is up: "server" (`serve`: peer 1
# alone, the master of every node) or "client" (`join` with `character_names`, and a world that
# says that the local peer is 1, so that set_net_owner(1) hands this peer the character and the
# camera).
func start_as(role: String, character_names := ["Character"]) -> void:
	if role == "client":
		yield(join(character_names), "completed")
		world.client_id = 1
	else:
		serve()
		yield(test.tree, "idle_frame")


func _add_mirror(parent: Node, mirror_name: String) -> void:
	var mirror := Node.new()
	mirror.set_script(PeerMirror)
	mirror.name = mirror_name
	mirror.calls = mirrored_calls
	parent.add_child(mirror)


func _process(_delta: float) -> void:
	if _server_api != null:
		_server_api.poll()


# A UDP port on 127.0.0.1 that nothing is bound to at the moment; 0 if none was found.
func _free_port() -> int:
	var probe := PacketPeerUDP.new()
	for _attempt in 50:
		var port := 20000 + randi() % 40000
		if probe.listen(port, "127.0.0.1") == OK:
			probe.close()
			return port
	return 0


func _exit_tree() -> void:
	for action in ACTIONS:
		Input.action_release(action)
	for action in _added_actions:
		InputMap.erase_action(action)
	_added_actions.clear()
	if test.tree.network_peer != null:
		test.tree.network_peer = null
	for peer in [_client_peer, _server_peer]:
		if peer != null:
			peer.close_connection()
	if _server_api != null:
		_server_api.network_peer = null
		_server_api = null


# --- the character -------------------------------------------------------------------------

# A character (res://scenes/character.tscn with PlayerController) at `position` under the
# fixture, with the settings of a playable body: the rig's mass, no sleeping, no turning (its
# rotation is locked, as a walking character's must be), up to 4 contacts reported to its
# physics state and a use ray that sees areas (ladders are found by their LadderArea).
# With `ready` false it is returned before it is added to the tree.
func add_character(position := Vector3.ZERO, character_name := "Character", ready := true) -> RigidBody:
	var character: RigidBody = load(CHARACTER_SCENE).instance()
	character.name = character_name
	character.set_script(CHARACTER_SCRIPT)
	character.translation = position
	character.mass = MASS
	character.can_sleep = false
	character.axis_lock_angular_x = true
	character.axis_lock_angular_y = true
	character.axis_lock_angular_z = true
	character.contacts_reported = 4
	character.get_node("Neck/Head/UseRay").collide_with_areas = true
	if ready:
		test.fixture.add_child(character)
	else:
		test.free_later(character)
	return character


# Space without gravity or damping around the origin (res://scenes/movement/still_air.tscn).
func add_still_air() -> Area:
	still_air = add_scene("res://scenes/movement/still_air.tscn")
	return still_air


# Waits until the still air holds each of `bodies` (it replaces gravity and damping only for the
# bodies that it has seen), then stops them and waits two frames more, so that they rest and no
# force from before is still on its way.
func settle(bodies: Array) -> void:
	for _frame in 30:
		yield(test.tree, "physics_frame")
		var inside := still_air.get_overlapping_bodies()
		var all_in := true
		for body in bodies:
			all_in = all_in and body in inside
		if all_in:
			break
	for body in bodies:
		if not body in still_air.get_overlapping_bodies():
			test.fail("the rig", "%s in the still air" % body.name, "outside")
		body.linear_velocity = Vector3.ZERO
	yield(frames(2), "completed")


# A scene instanced under the fixture at `position`.
func add_scene(path: String, position := Vector3.ZERO) -> Node:
	var node: Node = load(path).instance()
	node.translation = position
	test.fixture.add_child(node)
	return node


# --- input ---------------------------------------------------------------------------------

func press(action: String, strength := 1.0) -> void:
	Input.action_press(action, strength)


func release(action: String) -> void:
	Input.action_release(action)


# --- waiting and watching ------------------------------------------------------------------

# Waits `frames` physics frames.
func frames(count: int) -> void:
	for _frame in count:
		yield(test.tree, "physics_frame")


# The body's linear velocity in each of the next `count` physics frames.
func velocities(body: RigidBody, count: int) -> Array:
	var seen := []
	for _frame in count:
		yield(test.tree, "physics_frame")
		seen.append(body.linear_velocity)
	return seen


# Checks the forces that act on `body` in the next `count` - 2 physics steps: each step must
# change the velocity by force * STEP / mass, where force = force_of.call_func(v) and v is the
# velocity that the character moved with in that step (see the timing above). Call it in the
# physics frame in which the inputs (and perhaps the velocity) are set: the first step checked
# is the first one with them.
func expect_forces(body: RigidBody, count: int, force_of: FuncRef, what: String, tolerance := 2e-5) -> void:
	var seen: Array = yield(velocities(body, count), "completed")
	for i in count - 2:
		var expected: Vector3 = force_of.call_func(seen[i]) * STEP / body.mass
		var label := "%s: the change of velocity in step %d (from %s)" % [what, i + 1, seen[i]]
		test.expect_near(seen[i + 2] - seen[i + 1], expected, label, tolerance)


# Waits one physics frame and then, at most `limit` frames more, until `object.callv(method,
# args)` is true; returns whether it became true.
func wait_until(object: Object, method: String, limit: int, args := []) -> bool:
	for _frame in limit + 1:
		yield(test.tree, "physics_frame")
		if object.callv(method, args):
			return true
	return false
