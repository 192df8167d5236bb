# Drowning: while the y of the character's global origin is below -30.0 (in single precision),
# every physics step of its network master sends "damage" (500000, "drown", the shooter
# [1, "Davy Jones"], "drowned below the world") to every peer, itself included, after that
# step's state update. The character hangs in still air, held without gravity, at the height
# under test.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const Single := preload("res://lib/single.gd")

const DAMAGE_ARGS := [500000, "drown", [1, "Davy Jones"], "drowned below the world"]
const STEPS := 4

var _rig
var _character: RigidBody


# [what, height, drowns]
func test_damage_below_the_height_limit_on_every_step():
	var just_below: float = Single.next(-30.0, -1)
	for row in [
		["at -29.99", -29.99, false],
		["at exactly -30.0", -30.0, false],
		["at the float just below -30.0 (%s)" % just_below, just_below, true],
		["at -30.5", -30.5, true],
		["far below, at -95", -95.0, true],
	]:
		yield(_hang_at(row[1]), "completed")
		expect_eq(_character.global_transform.origin.y, Single.f(row[1]), row[0] + ": the height")
		var health: int = _character.health
		var reports: int = _death_reports().size()
		for step in STEPS:
			yield(tree, "physics_frame")
			var what: String = "%s, step %d: " % [row[0], step + 1]
			expect_eq(_character.health, health - (500000 if row[2] else 0), what + "health")
			expect_eq(_death_reports().size() - reports, 1 if row[2] else 0, what + "new death reports")
			health = _character.health
			reports = _death_reports().size()
	if expect_false(_death_reports().empty(), "a death report"):
		var report: Dictionary = _death_reports().back()
		expect_eq(report, {
			"killer_id": 1, "killer": "Davy Jones", "victim_mp_id": 1, "victim": _character.name,
			"extra": "drowned below the world",
		}, "the death report of the drowned character")


# Seen from the server: this process is a client and the drowning character's master. Each
# step's "damage" reaches the server right after that step's "set_phys_transform".
func test_damage_reaches_the_other_peer_after_the_state_update():
	_rig = CharacterRig.new(self)
	yield(_rig.join(["Character"]), "completed")
	_rig.add_still_air()
	_character = _rig.add_character(Vector3(0, -31, 0))
	_character.set_network_master(tree.get_network_unique_id())
	_character.gravity_scale = 0.0
	yield(_rig.settle([_character]), "completed")
	var from: int = _rig.mirrored_calls.size()
	var health: int = _character.health
	yield(_rig.frames(STEPS), "completed")
	# What has arrived by now: a few steps, the last one perhaps still on its way.
	for _frame in 10:
		if _arrived(from).count("damage") >= STEPS:
			break
		yield(tree, "idle_frame")
	var arrived := _arrived(from)
	if arrived.size() % 2 == 1:
		arrived.pop_back()  # a state update whose damage is still on its way
	var expected := []
	for _step in arrived.size() / 2:
		expected += ["set_phys_transform", "damage"]
	expect_eq(arrived, expected, "the calls that reached the server's copy of the character, in order")
	expect_true(arrived.count("damage") >= STEPS, "damage calls on the server (%d)" % arrived.count("damage"))
	for i in range(from, _rig.mirrored_calls.size()):
		var entry: Array = _rig.mirrored_calls[i]
		if entry[0] == "Character" and entry[1] == "damage":
			expect_eq(entry[2], DAMAGE_ARGS, "the damage that reached the server")
			break
	expect_eq(_character.health, health - STEPS * 500000, "health on this peer after %d steps" % STEPS)


# A fresh rig (this process is peer 1, the character's master) with the character hanging at
# `height` in still air.
func _hang_at(height: float) -> void:
	yield(renew_fixture(), "completed")
	_rig = CharacterRig.new(self)
	_rig.serve()
	_rig.add_still_air()
	_character = _rig.add_character(Vector3(0, height, 0))
	_character.gravity_scale = 0.0
	yield(_rig.settle([_character]), "completed")
	_character.global_transform.origin = Vector3(0, height, 0)
	yield(_rig.frames(2), "completed")


# The death reports that the world received so far (the payloads of its "_call_on_server").
func _death_reports() -> Array:
	var reports := []
	for entry in _rig.world.calls:
		if entry.method == "_call_on_server" and entry.args[0] == "_character_death":
			reports.append(entry.args[1])
	return reports


# The names of the calls that reached the server's copy of the character since entry `from`.
func _arrived(from: int) -> Array:
	var names := []
	for i in range(from, _rig.mirrored_calls.size()):
		if _rig.mirrored_calls[i][0] == "Character":
			names.append(_rig.mirrored_calls[i][1])
	return names
