# The base of the windowed test scripts: the checks of res://lib/test_case.gd, and the fixtures
# that need the windowed engine: a camera with the mouse captured, input events delivered the
# engine's way, a world with a floor, and a network peer of this process alone.
extends "res://lib/test_case.gd"

const PlayerCamScript := preload("res://addons/player_controller/PlayerCam.gdns")
const PlayerControllerScript := preload("res://addons/player_controller/PlayerController.gdns")
const InputProbe := preload("res://windowed/lib/input_probe.gd")
const TransformWrites := preload("res://windowed/lib/transform_writes.gd")
const WorldStub := preload("res://windowed/lib/world_stub.gd")
const CHARACTER := "res://scenes/character.tscn"

# The most idle frames that a parsed input event may take to reach _input.
const MAX_DELIVERY_FRAMES := 30
# Loopback ports that host_alone tries, from a random one of the range on.
const FIRST_PORT := 20000
const LAST_PORT := 60000
const PORT_TRIES := 50

var _probe: Node
var _peer: NetworkedMultiplayerENet


# --- the camera and the mouse --------------------------------------------------------------

# A PlayerCam under `parent`; its _ready captures the mouse and makes it the current camera.
func new_camera(parent: Node) -> ClippedCamera:
	var camera := ClippedCamera.new()
	camera.name = "PlayerCam"
	camera.set_script(PlayerCamScript)
	parent.add_child(camera)
	return camera


# An instance of the character fixture under the fixture node, its look nodes turned to the
# given rotations in degrees (the arm's, the head's, the neck's).
func posed_character(arm := Vector3.ZERO, head := Vector3.ZERO, neck := Vector3.ZERO) -> Spatial:
	var character: Spatial = instance_scene(CHARACTER)
	arm_of(character).rotation_degrees = arm
	head_of(character).rotation_degrees = head
	neck_of(character).rotation_degrees = neck
	return character


# Gives a look node a counter of the writes of its local transform (`node.writes`).
func count_writes(node: Spatial) -> Spatial:
	var kept := node.transform
	node.set_script(TransformWrites)
	node.transform = kept
	node.writes = 0
	return node


# A mouse motion with this relative motion, delivered the engine's way.
func send_motion(relative: Vector2) -> void:
	var motion := InputEventMouseMotion.new()
	motion.relative = relative
	yield(send_event(motion), "completed")


# Parses `event` as the platform's input would and waits until the scene's _input callbacks
# have had it. Always yields at least once.
func send_event(event: InputEvent) -> void:
	if _probe == null or not is_instance_valid(_probe):
		_probe = InputProbe.new()
		_probe.name = "InputProbe"
		fixture.add_child(_probe)
	var seen: int = _probe.events.size()
	Input.parse_input_event(event)
	for _frame in MAX_DELIVERY_FRAMES:
		yield(tree, "idle_frame")
		for i in range(seen, _probe.events.size()):
			if _same_event(_probe.events[i], event):
				return
	fail("the event %s" % event.as_text(), "it delivered to _input within %d frames" % MAX_DELIVERY_FRAMES, "no such event")


static func _same_event(a: InputEvent, b: InputEvent) -> bool:
	if a.get_class() != b.get_class():
		return false
	if b is InputEventMouseMotion:
		return a.relative == b.relative
	if b is InputEventMouseButton:
		return a.button_index == b.button_index and a.pressed == b.pressed
	if b is InputEventKey:
		return a.scancode == b.scancode and a.pressed == b.pressed
	return true


# --- a world to walk in --------------------------------------------------------------------

# The node "GAMEWORLD" under the tree's root (where characters look for it), with the camera
# that it hands out. Make it before the characters: their _ready asks it for the camera.
func new_world() -> Spatial:
	var world := Spatial.new()
	world.name = "GAMEWORLD"
	world.set_script(WorldStub)
	tree.root.add_child(world)
	free_later(world)
	world.cam = new_camera(world)
	return world


# A flat floor whose top is at height 0, `size` metres square, drawn in `color`.
func new_floor(parent: Node, size := 40.0, color := Color(0.35, 0.5, 0.3)) -> StaticBody:
	var body := StaticBody.new()
	body.name = "Floor"
	body.translation = Vector3(0, -0.5, 0)
	var shape := CollisionShape.new()
	shape.shape = BoxShape.new()
	shape.shape.extents = Vector3(size / 2, 0.5, size / 2)
	body.add_child(shape)
	var mesh := MeshInstance.new()
	mesh.mesh = CubeMesh.new()
	mesh.mesh.size = Vector3(size, 1, size)
	var material := SpatialMaterial.new()
	material.albedo_color = color
	mesh.material_override = material
	body.add_child(mesh)
	parent.add_child(body)
	return body


# A character that runs the library's PlayerController, standing at `at`.
func new_controller(parent: Node, at: Vector3) -> RigidBody:
	var character: RigidBody = load(CHARACTER).instance()
	character.set_script(PlayerControllerScript)
	# Upright, as the game's character scenes keep it: the body does not tip over.
	character.mode = RigidBody.MODE_CHARACTER
	character.translation = at
	parent.add_child(character)
	return character


# Makes this process the network's peer 1 alone (an ENet server on a free loopback port), so
# that every node's network master, peer 1 by default, is this process. Returns false (with a
# failed check) if no port was free.
func host_alone() -> bool:
	randomize()
	var first: int = FIRST_PORT + randi() % (LAST_PORT - FIRST_PORT)
	for i in PORT_TRIES:
		var peer := NetworkedMultiplayerENet.new()
		peer.set_bind_ip("127.0.0.1")
		if peer.create_server(first + i, 1) == OK:
			_peer = peer
			tree.network_peer = peer
			return true
	fail("host_alone", "a free loopback port from %d on" % first, "none of %d" % PORT_TRIES)
	return false


# Called by the runner after the case. With a network peer the characters ask for it in every
# frame, so they and the world go at once, before the peer does.
func release() -> void:
	if _peer != null:
		for node in _to_free + [fixture]:
			if is_instance_valid(node):
				node.free()
		tree.network_peer = null
		_peer.close_connection()
		_peer = null
	.release()
