# The new owner that set_net_owner takes: only a value whose integer value is a peer id (1 or
# more) changes the owner. Any other value (a node, a text, 0, a negative id, ...) is refused
# with one error line and changes nothing: peer 0 as master would leave the character to nobody.
# So is an id beyond the 32-bit range, which no peer has.
# This process is peer 1 alone (character_rig.gd's `serve`), where set_net_owner changes the
# owner and the name tag and asks the world for nothing else.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")

const OWNER := 7
const TAG := "player_7"

var _rig


func test_a_value_that_names_no_peer_changes_nothing():
	var node := free_later(Spatial.new())
	# No peer id exceeds 32 bits either: the engine keeps the master in 32 bits, where
	# 4294967296 would become peer 0 and 4294967295 peer -1.
	var beyond_32_bits := [2147483648, 4294967295, 4294967296, 1e10, INF, NAN, "4294967296"]
	for owner_id in [node, "x", "", null, 0, -5, -2147483649, 0.5, false, Vector3(3, 3, 3), [3]] + beyond_32_bits:
		var character: RigidBody = _owned_character()
		var what := "set_net_owner(%s): " % describe(owner_id)
		expect_engine_error("set_net_owner: %s is no peer id" % str(owner_id))
		character.set_net_owner(owner_id)
		expect_eq(character.get_network_master(), OWNER, what + "network master")
		expect_eq(character.get_node("Nametag").text, TAG, what + "name tag text")
		expect_eq(_world_calls(), [], what + "calls to the world")
		yield(renew_fixture(), "completed")


# [the value given, the network master after, the name tag text after]
func test_a_peer_id_in_any_form_becomes_the_owner():
	for row in [[1, 1, ""], [2, 2, "player_2"], ["3", 3, "player_3"], [2147483647, 2147483647, "player_2147483647"]]:
		var character: RigidBody = _owned_character()
		var what := "set_net_owner(%s): " % describe(row[0])
		character.set_net_owner(row[0])
		expect_eq(character.get_network_master(), row[1], what + "network master")
		expect_eq(character.get_node("Nametag").text, row[2], what + "name tag text")
		yield(renew_fixture(), "completed")


# A character of peer OWNER, with the name tag that the world gave it, and the world's record cleared.
func _owned_character() -> RigidBody:
	_rig = CharacterRig.new(self)
	_rig.serve()
	var character: RigidBody = _rig.add_character()
	character.set_net_owner(OWNER)
	_rig.world.calls.clear()
	return character


func _world_calls() -> Array:
	return _rig.world.calls
