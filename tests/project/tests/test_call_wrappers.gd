# How a call from the engine reaches a method of the library: results, extra and missing
# arguments, and arguments of the wrong kind.
extends "res://lib/test_case.gd"

const PlayerCamScript := preload("res://addons/player_controller/PlayerCam.gdns")
const PlayerControllerScript := preload("res://addons/player_controller/PlayerController.gdns")
const CHARACTER := "res://scenes/character.tscn"

# Values that no `_input` can take for an input event.
const NOT_INPUT_EVENTS := [null, 42, "motion"]


func test_method_without_result_returns_null():
	var camera := _new_camera()
	for method in ["mouse_arm", "mouse_freecam", "mouse_firstperson", "mouse_thirdperson"]:
		expect_null(camera.call(method), "call(\"%s\")" % method)


func test_extra_arguments_are_ignored():
	var character: RigidBody = instance_scene(CHARACTER, false)
	character.set_script(PlayerControllerScript)
	expect_null(character.call("get_head", 1, 2), "get_head with two extra arguments")

	var target: Spatial = instance_scene(CHARACTER)
	var camera := _new_camera()
	fixture.add_child(camera)
	camera.call("attach", target, "STATIC", "./Neck/Head", "extra")
	yield(tree, "idle_frame")
	expect_eq(camera.get_parent(), target.get_node("Neck/Head"), "parent after attach with a 4th argument")


func test_too_few_arguments_skip_the_method_with_an_error():
	var target: Spatial = instance_scene(CHARACTER)
	var camera := _new_camera()
	fixture.add_child(camera)
	camera.translation = Vector3(1, 2, 3)
	camera.call("attach", target)
	expect_engine_error("attach expects 3 arguments, got 1")
	yield(tree, "idle_frame")
	expect_eq(camera.get_parent(), fixture, "parent")
	expect_eq(camera.translation, Vector3(1, 2, 3), "position")

	var character := _new_controller()
	character.call("damage", 1)
	expect_engine_error("damage expects 4 arguments, got 1")
	expect_eq(character.health, 100, "health")


# A NaN given for an int parameter is refused before anything of the method runs.
func test_a_nan_for_an_int_parameter_skips_the_method_with_an_error():
	var character := _new_controller()
	character.call("damage", NAN, "test", [1, "x"], "")
	expect_engine_error("PlayerController.damage: refused a call from peer 0: argument 1 is a value of type float (a NaN has no integer value)")
	expect_eq(character.health, 100, "health")


# A value that is no object, or no node, reaches an object parameter as null.
func test_object_parameter_given_no_node_receives_null():
	for new_parent in [null, 42]:
		var camera := _new_camera()
		fixture.add_child(camera)
		camera.translation = Vector3(1, 2, 3)
		camera.call("attach", new_parent, "STATIC", ".")
		expect_engine_error("new parent is no node")
		yield(tree, "idle_frame")
		var what := "attach to %s: " % describe(new_parent)
		expect_eq(camera.get_parent(), fixture, what + "parent")
		expect_eq(camera.translation, Vector3(1, 2, 3), what + "position")


func test_input_without_an_input_event_changes_nothing():
	var character: Spatial = instance_scene(CHARACTER)
	var camera := _new_camera()
	fixture.add_child(camera)
	camera.attach(character, "FIRSTPERSON", "./Neck/Head")
	yield(tree, "idle_frame")
	var head: Spatial = character.get_node("Neck/Head")
	var neck: Spatial = character.get_node("Neck")
	var before := [camera.global_transform, head.transform, neck.transform]

	var node := free_later(Spatial.new())
	var resource := Resource.new()
	for event in NOT_INPUT_EVENTS + [node, resource]:
		camera.call("_input", event)
		var what := "_input(%s): " % describe(event)
		expect_eq([camera.global_transform, head.transform, neck.transform], before, what + "camera, head and neck")


func _new_camera() -> ClippedCamera:
	var camera: ClippedCamera = free_later(ClippedCamera.new())
	camera.set_script(PlayerCamScript)
	return camera


func _new_controller() -> RigidBody:
	var character: RigidBody = free_later(RigidBody.new())
	character.set_script(PlayerControllerScript)
	return character
