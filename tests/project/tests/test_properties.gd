# PlayerController's seven properties: their defaults on a new character, a value stored
# in a scene, the conversions of a value of another type, and the node getters before the
# character is in a tree.
extends "res://lib/test_case.gd"

const PlayerControllerScript := preload("res://addons/player_controller/PlayerController.gdns")

const DEFAULTS := [
	["team", "RED"],
	["health", 100],
	["mouse_sensitivity", 12.0],
	["FOV", 90.0],
	["jump_height", 300.0],
	["is_player", false],
	["walk_speed", 5.0],
]
# [property, value set, value read back]
const CONVERSIONS := [
	["health", 3.7, 3],
	["health", -3.7, -3],
	# An integer beyond 32 bits stops at the range's end instead of keeping its low bits.
	["health", 2147483648, 2147483647],
	["health", 4294967396, 2147483647],
	["health", -2147483649, -2147483648],
	["health", -4294967296, -2147483648],
	# A real saturates from its own value (the engine's integer of each is INT64_MIN).
	["health", INF, 2147483647],
	["health", 1e19, 2147483647],
	["health", 1e300, 2147483647],
	["health", -INF, -2147483648],
	["health", -1e300, -2147483648],
	["jump_height", 7, 7.0],
	["is_player", 1, true],
	["is_player", 0, false],
	["team", 5, "5"],
]


func test_new_controller_reads_the_defaults():
	var character := _new_controller()
	for row in DEFAULTS:
		expect_eq(character.get(row[0]), row[1], row[0])


func test_scene_stored_walk_speed_survives_instancing():
	var character := instance_scene("res://scenes/stored_walk_speed.tscn", false)
	expect_eq(character.walk_speed, 7.5, "walk_speed")
	expect_eq(character.health, 100, "health (not stored)")


func test_set_converts_to_the_property_type():
	for row in CONVERSIONS:
		var character := _new_controller()
		character.set(row[0], row[1])
		expect_eq(character.get(row[0]), row[2], "%s set to %s" % [row[0], describe(row[1])])


# A NaN has no integer value: the setter keeps the health and says why.
func test_a_nan_health_is_refused():
	var character := _new_controller()
	expect_engine_error("PlayerController.health: refused a call from peer 0: argument 1 is a value of type float (a NaN has no integer value)")
	character.set("health", NAN)
	expect_eq(character.health, 100, "health after set to NaN")


# The nodes are there, but only _ready looks them up.
func test_head_and_neck_are_null_before_ready():
	var character: RigidBody = instance_scene("res://scenes/character.tscn", false)
	character.set_script(PlayerControllerScript)
	expect_null(character.get_head(), "get_head()")
	expect_null(character.get_neck(), "get_neck()")
	expect_null(character.call("get_head"), "call(\"get_head\")")
	expect_null(character.call("get_neck"), "call(\"get_neck\")")


func _new_controller() -> RigidBody:
	var character: RigidBody = free_later(RigidBody.new())
	character.set_script(PlayerControllerScript)
	return character
