# A scripted player for the demo round. It plays through the engine's input actions
# only (Input.action_press / action_release, and mouse motion events for looking
# about), as a person at the keyboard would, and it watches the scene to choose its
# next move: its own character, what the use ray points at, the other characters.
#
# Two plans, chosen by the bot's name:
#   Alice walks to the ladder, climbs it, is pushed off onto the tower, walks off the
#         far end into the pit and drowns; then she waits at her spawn point.
#   Bob   walks to the cart, takes it, sounds the horn, waits for a target that stands
#         still and shoots it twice (a hit, then a kill), gets out, swims across the
#         pool, climbs out over the ramp and says "gg" in the chat.
# Every wait is bounded: a bot that waits too long gives up, and the round fails.
extends Node

const STEP_TIMEOUT = 15.0
const DEGREES_PER_MOTION = 0.12   # PlayerCam: mouse sensitivity 12 / 100

var world
var plan = ""
var shots_dir = ""


func _ready():
	call_deferred("_play")


func _play():
	var result = null
	match plan:
		"Alice":
			result = _play_alice()
		"Bob":
			result = _play_bob()
		_:
			_say("plan", "I have no plan for the name %s; I just stand here" % plan)
	if result is GDScriptFunctionState:
		result = yield(result, "completed")
	_release_all()
	world.bot_finished(result == true)


# ---- Alice ------------------------------------------------------------------------------

func _play_alice():
	if not (yield(_until("my character arrives", "_has_character"), "completed")):
		return false
	yield(_wait(0.5), "completed")

	_say("walk", "I walk to the ladder (holding W)")
	Input.action_press("move_forward")
	if not (yield(_until("the ladder comes within reach", "_sees", ["LadderArea"]), "completed")):
		return false
	Input.action_release("move_forward")
	_say("use", "the ladder is in front of me: I press E")
	yield(_tap("use"), "completed")
	if not (yield(_until("I am on the ladder", "_on_ladder", [true], 3.0), "completed")):
		return false

	_say("climb", "I climb (holding W)")
	Input.action_press("move_forward")
	var top = world.level.get_node("Ladder/TOP").global_transform.origin.y
	if not (yield(_until("I reach the top of the ladder", "_higher_than", [top - 0.12], 5.0), "completed")):
		return false
	Input.action_release("move_forward")
	yield(_wait(0.2), "completed")
	_say("use", "at the top I press E to get off")
	yield(_tap("use"), "completed")
	if not (yield(_until("I am off the ladder", "_on_ladder", [false], 3.0), "completed")):
		return false

	yield(_wait(1.0), "completed")
	_say("walk", "I walk across the tower and off its far end (holding W)")
	Input.action_press("move_forward")
	if not (yield(_until("my character is removed", "_has_no_character", [], 25.0), "completed")):
		return false
	Input.action_release("move_forward")
	if not (yield(_until("a new character arrives", "_has_character"), "completed")):
		return false
	_say("wait", "back at my spawn point as %s; I wait here" % world.player_char.name)
	return true


# ---- Bob ------------------------------------------------------------------------------

func _play_bob():
	if not (yield(_until("my character arrives", "_has_character"), "completed")):
		return false
	yield(_wait(1.2), "completed")
	yield(_screenshot("client_view.png", "my view from the spawn point"), "completed")

	var cart = world.level.get_node("Cart")
	_say("walk", "I walk to the cart (holding W)")
	Input.action_press("move_forward")
	if not (yield(_until("the cart's steering area comes within reach", "_sees", ["SteerArea"]), "completed")):
		return false
	Input.action_release("move_forward")
	yield(_wait(0.6), "completed")
	_say("use", "the cart's steering post is in front of me: I press E")
	yield(_tap("use"), "completed")
	if not (yield(_until("the server gives me the cart", "_drives", [cart, true], 5.0), "completed")):
		return false
	_say("horn", "right mouse button: the horn")
	yield(_tap("fire2"), "completed")

	_say("aim", "I wait for someone who stands still")
	if not (yield(_until("a target stands still", "_still_target", [], 45.0), "completed")):
		return false
	var target = _still_target()
	_say("fire", "%s stands still: I turn to it and press the left mouse button" % target.name)
	yield(_look_at(target.global_transform.origin), "completed")
	yield(_tap("fire"), "completed")
	yield(_wait(0.45), "completed")
	yield(_screenshot("client_view_rocket.png", "my view of the rocket in flight"), "completed")
	if not (yield(_until("I hear the hit sound", "_heard", ["hitsound", 1], 6.0), "completed")):
		return false
	yield(_wait(1.0), "completed")
	_say("fire", "left mouse button again: another rocket")
	yield(_tap("fire"), "completed")
	if not (yield(_until("I hear the kill sound", "_heard", ["killsound", 1], 6.0), "completed")):
		return false

	yield(_wait(0.5), "completed")
	yield(_look_at(world.player_char.global_transform.origin + Vector3(0, 0, -10)), "completed")
	_say("use", "I press E to get out of the cart")
	yield(_tap("use"), "completed")
	if not (yield(_until("I am out of the cart", "_drives", [cart, false], 5.0), "completed")):
		return false

	_say("walk", "I walk to the pool (holding D, then W)")
	Input.action_press("move_right")
	if not (yield(_until("I am beside the pool", "_east_of", [10.5], 6.0), "completed")):
		return false
	Input.action_release("move_right")
	Input.action_press("move_forward")
	if not (yield(_until("I am in the water", "_lower_than", [-0.5], 6.0), "completed")):
		return false
	Input.action_press("move_jump")
	_say("swim", "I swim (holding W, and Space to rise)")
	# Space lifts a swimmer, but on ground it jumps, again in every step in which the
	# feet still touch: let go of it well before the ramp at the far end.
	if not (yield(_until("I am halfway across the pool", "_ahead_of", [-10.0]), "completed")):
		return false
	Input.action_release("move_jump")
	_say("walk", "I let go of Space before the ramp, and swim on and walk up it (holding W)")
	if not (yield(_until("I am out at the far end of the pool", "_out_of_pool"), "completed")):
		return false
	Input.action_release("move_forward")
	yield(_wait(0.5), "completed")

	yield(_tap("chat"), "completed")
	var before = world.player_char.global_transform.origin
	Input.action_press("move_forward")
	yield(_wait(0.6), "completed")
	Input.action_release("move_forward")
	var moved = world.player_char.global_transform.origin.distance_to(before)
	_say("chat", "T opens the chat; I hold W while I type, and my character moves %.2f m" % moved)
	world.hud.type_chat("gg")
	yield(_tap("chat_send"), "completed")
	yield(_wait(0.5), "completed")
	return true


# ---- what the bot sees ----------------------------------------------------------------

func _has_character():
	return world.player_char != null and is_instance_valid(world.player_char)


func _has_no_character():
	return not _has_character()


# Whether the use ray of my character points at a node of that name.
func _sees(node_name):
	if not _has_character():
		return false
	var ray = world.player_char.get_node("Neck/Head/UseRay")
	return ray.is_colliding() and ray.get_collider() != null and ray.get_collider().name == node_name


# On a ladder the body floats: its gravity scale is 0.
func _on_ladder(wanted):
	return _has_character() and (world.player_char.gravity_scale == 0.0) == wanted


func _higher_than(y):
	return _has_character() and world.player_char.global_transform.origin.y >= y


func _lower_than(y):
	return _has_character() and world.player_char.global_transform.origin.y <= y


func _east_of(x):
	return _has_character() and world.player_char.global_transform.origin.x >= x


func _ahead_of(z):
	return _has_character() and world.player_char.global_transform.origin.z <= z


func _out_of_pool():
	if not _has_character():
		return false
	var at = world.player_char.global_transform.origin
	return at.y > 0.5 and at.z < -16.3


func _drives(machine, wanted):
	return _has_character() and (machine.driver_name == world.player_char.name) == wanted


func _heard(what, count):
	return world.heard[what] >= count


var _still_since = {}
var _last_place = {}

# Another player's character that has stood still on the ground for a second.
func _still_target():
	var now = OS.get_ticks_msec()
	for c in world.characters.get_children():
		if c == world.player_char or c.get_network_master() == 1:
			continue
		var at = c.global_transform.origin
		if not _last_place.has(c.name) or _last_place[c.name].distance_to(at) > 0.05 or at.y < 0.5 or at.y > 1.5:
			_still_since[c.name] = now
		_last_place[c.name] = at
		if now - _still_since[c.name] > 1000:
			return c
	return null


# ---- how the bot acts ----------------------------------------------------------------

func _say(tag, text):
	world.event("bot-" + tag, text)


# Wait until the condition method gives a true value; false after the time limit.
func _until(what, condition, args = [], seconds = STEP_TIMEOUT):
	var deadline = OS.get_ticks_msec() + int(seconds * 1000.0)
	yield(get_tree(), "idle_frame")
	while not callv(condition, args):
		if OS.get_ticks_msec() > deadline:
			_say("gave-up", "I gave up: %s did not happen within %d s" % [what, int(seconds)])
			return false
		yield(get_tree(), "idle_frame")
	return true


func _wait(seconds):
	yield(get_tree().create_timer(seconds), "timeout")


# Press an action for one frame, as a short key press. The press comes at the start
# of a frame (the idle_frame signal), before any node's _process of that frame: a
# press made later in a frame, such as from a timer, would not count as "just
# pressed" for the nodes that ran before it.
func _tap(action):
	yield(get_tree(), "idle_frame")
	Input.action_press(action)
	yield(get_tree(), "idle_frame")
	Input.action_release(action)
	yield(get_tree(), "idle_frame")


func _release_all():
	for action in ["move_forward", "move_backward", "move_left", "move_right", "move_jump", "use", "fire", "fire2"]:
		Input.action_release(action)


# Turn my view to face a point, by mouse motion as a person would. The camera turns
# the view only while the mouse is captured (the windowed game); headless the view
# stays as it is.
func _look_at(point):
	yield(get_tree(), "idle_frame")
	if not _has_character() or Input.get_mouse_mode() != Input.MOUSE_MODE_CAPTURED:
		return
	var neck = world.player_char.get_node("Neck")
	var to_point = point - neck.global_transform.origin
	var wanted = rad2deg(atan2(-to_point.x, -to_point.z)) - world.player_char.rotation_degrees.y
	var turn = wrapf(wanted - neck.rotation_degrees.y, -180.0, 180.0)
	var motion_left = -turn / DEGREES_PER_MOTION
	while abs(motion_left) > 0.5:
		var step = clamp(motion_left, -40.0, 40.0)
		var event = InputEventMouseMotion.new()
		event.relative = Vector2(step, 0)
		Input.parse_input_event(event)
		motion_left -= step
		yield(get_tree(), "idle_frame")


# Save what this client's camera shows (the windowed game only).
func _screenshot(file_name, what):
	yield(get_tree(), "idle_frame")
	if shots_dir == "" or OS.get_name() == "Server":
		return
	yield(VisualServer, "frame_post_draw")
	var image = get_viewport().get_texture().get_data()
	image.flip_y()
	var path = shots_dir.plus_file(file_name)
	if image.save_png(path) == OK:
		world.event("screenshot", "saved a screenshot of %s: %s" % [what, path])
	else:
		_say("gave-up", "could not save the screenshot %s" % path)
