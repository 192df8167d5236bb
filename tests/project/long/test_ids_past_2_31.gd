# The engine numbers every object it makes (references and input events included) from a
# counter that only grows, so a game that runs for weeks makes characters whose instance ids lie
# past 2^31. Such a character must keep its nodes like any other: it has a head, it walks, and a
# node of it that the game frees is still seen as freed. Making that many objects takes about
# half an hour, so this case runs alone: tools/run_id_range_check.sh (make id-range-check).
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")

const FLOOR := "res://scenes/movement/floor.tscn"
const HOVER := 0.06
# Instance ids past this one no longer fit the engine's 32-bit C look-up. ID_RANGE_TARGET may
# name a smaller id, to try the case itself in seconds.
const PAST_32_BITS := (1 << 31) + 1000


func test_a_character_made_after_the_2_31st_object_keeps_its_nodes():
	var target := int(OS.get_environment("ID_RANGE_TARGET")) if OS.has_environment("ID_RANGE_TARGET") else PAST_32_BITS
	_make_objects_until(target)

	var rig = CharacterRig.new(self)
	rig.serve()
	rig.add_still_air()
	rig.add_scene(FLOOR)
	var character: RigidBody = rig.add_character(Vector3(0, HOVER, 0))
	var head: Spatial = character.get_node("Neck/Head")
	expect_true(head.get_instance_id() > target, "the head's instance id %d past %d" % [head.get_instance_id(), target])
	expect_eq(character.get_head(), head, "get_head()")

	character.is_player = true
	rig.press("move_forward")
	var start := character.translation
	yield(rig.frames(30), "completed")
	rig.release("move_forward")
	var walked := character.translation - start
	expect_true(walked.z < -0.2, "the character walked forward, by %s" % walked)

	expect_engine_error("walk: the character has no head \"Neck/Head\"")
	character.get_node("Neck").free()
	expect_null(character.get_head(), "get_head() once the head is freed")
	yield(rig.frames(2), "completed")


# Makes and drops references until the engine's next instance id is past `id`.
func _make_objects_until(id: int) -> void:
	var reported := 0
	while true:
		var next := Reference.new().get_instance_id()
		if next > id:
			return
		if next - reported >= (1 << 28):
			reported = next
			printerr("instance ids made: %d of %d" % [next, id])
		for _i in 100000:
			Reference.new()
