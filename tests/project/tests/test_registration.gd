# The library registers its two script classes with the engine: their base classes, their
# methods and their properties as the engine lists them.
extends "res://lib/test_case.gd"

const PlayerCamScript := preload("res://addons/player_controller/PlayerCam.gdns")
const PlayerControllerScript := preload("res://addons/player_controller/PlayerController.gdns")

const CAM_METHODS := [
	"_ready", "_input", "attach", "mouse_firstperson", "mouse_thirdperson", "mouse_arm",
	"mouse_freecam",
]
const CONTROLLER_METHODS := [
	"_ready", "get_init_info", "mp_init", "set_phys_transform", "_process", "initiate_use",
	"set_net_owner", "deselect_character", "take_control_of_machine", "lose_machine",
	"_physics_process", "on_floor_test", "_integrate_forces", "walk", "jump", "swim",
	"enter_water", "exit_water", "mount_ladder", "climb_ladder", "leave_ladder", "get_head",
	"get_neck", "damage", "remove_dead_character", "net_apply_impulse",
]
# [name, type, default], in the order of registration.
const CONTROLLER_PROPERTIES := [
	["team", TYPE_STRING, "RED"],
	["health", TYPE_INT, 100],
	["mouse_sensitivity", TYPE_REAL, 12.0],
	["FOV", TYPE_REAL, 90.0],
	["jump_height", TYPE_REAL, 300.0],
	["is_player", TYPE_BOOL, false],
	["walk_speed", TYPE_REAL, 5.0],
]
# What every property is registered with: stored, shown in the editor, a script variable.
const PROPERTY_USAGE := PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_SCRIPT_VARIABLE  # 8199


func test_classes_load_with_their_base_classes():
	for row in [[PlayerCamScript, "PlayerCam", "ClippedCamera"], [PlayerControllerScript, "PlayerController", "RigidBody"]]:
		var script: Script = row[0]
		expect_true(script.can_instance(), "%s can be instanced" % row[1])
		expect_eq(script.get("class_name"), row[1], "%s's class_name" % row[1])
		expect_eq(script.get_instance_base_type(), row[2], "%s's base type" % row[1])


# The engine lists a NativeScript's methods sorted by name, not in registration order, so
# the lists are compared as sets.
func test_method_lists_are_exactly_the_registered_ones():
	for row in [["PlayerCam", PlayerCamScript, CAM_METHODS], ["PlayerController", PlayerControllerScript, CONTROLLER_METHODS]]:
		var listed := []
		for method in row[1].get_script_method_list():
			listed.append(method.name)
		listed.sort()
		var expected: Array = row[2].duplicate()
		expected.sort()
		expect_eq(listed, expected, "%s's script methods" % row[0])


func test_player_cam_has_no_properties():
	expect_eq(PlayerCamScript.get_script_property_list(), [], "PlayerCam's script properties")


func test_controller_properties_in_order_with_type_usage_and_hint():
	var listed: Array = PlayerControllerScript.get_script_property_list()
	var names := []
	for property in listed:
		names.append(property.name)
	var expected_names := []
	for row in CONTROLLER_PROPERTIES:
		expected_names.append(row[0])
	expect_eq(names, expected_names, "PlayerController's script properties")

	for row in CONTROLLER_PROPERTIES:
		var property := _find(listed, row[0])
		if property.empty():
			continue
		expect_eq(property.type, row[1], "%s's type" % row[0])
		expect_eq(property.usage, PROPERTY_USAGE, "%s's usage" % row[0])
		expect_eq(property.hint, PROPERTY_HINT_NONE, "%s's hint" % row[0])
		expect_eq(property.hint_string, "", "%s's hint_string" % row[0])


func test_controller_property_defaults():
	for row in CONTROLLER_PROPERTIES:
		expect_eq(PlayerControllerScript.get_property_default_value(row[0]), row[2], "%s's default" % row[0])


# An instance lists the script's properties among its own, the same way.
func test_instance_lists_the_script_properties():
	var body: RigidBody = free_later(RigidBody.new())
	body.set_script(PlayerControllerScript)
	var listed := body.get_property_list()
	for row in CONTROLLER_PROPERTIES:
		var property := _find(listed, row[0])
		if not expect_false(property.empty(), "%s is listed" % row[0]):
			continue
		expect_eq(property.type, row[1], "%s's type" % row[0])
		expect_eq(property.usage, PROPERTY_USAGE, "%s's usage" % row[0])


static func _find(properties: Array, name: String) -> Dictionary:
	for property in properties:
		if property.name == name:
			return property
	return {}
