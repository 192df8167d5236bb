# A character that is not in a scene tree yet: its methods that need the tree report
# once and skip, instead of taking the engine down.
extends "res://lib/test_case.gd"

const PlayerControllerScript := preload("res://addons/player_controller/PlayerController.gdns")


func test_set_net_owner_outside_the_tree_reports_and_changes_nothing():
	var character := RigidBody.new()
	character.set_script(PlayerControllerScript)
	free_later(character)
	character.set_network_master(7)
	expect_engine_error("set_net_owner needs the scene tree; a RigidBody outside the tree keeps its owner")
	character.set_net_owner(3)
	expect_eq(character.get_network_master(), 7, "network master")
	expect_false(character.is_player, "is_player")
