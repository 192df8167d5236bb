# A character scene that lacks a part the character needs: _ready names, in one error line, each
# required child that is missing or of another class, and walking without a head says so once,
# not on every physics step, until the character has a head again. This process is peer 1 alone
# (character_rig.gd's `serve`), the network master that walks.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const ConsoleLog := preload("res://lib/console_log.gd")

const NO_HEAD := "walk: the character has no head \"Neck/Head\""
const FRAMES := 30

# [what, the nodes taken out of the character scene (a path, or a path and the class of the
# node put in its place), what the error line says the character lacks]
const PARTS := [
	["no name tag", [["Nametag"]], "Nametag (Label3D)"],
	["a name tag that is a Spatial", [["Nametag", "Spatial"]], "Nametag (Label3D)"],
	["no use ray", [["Neck/Head/UseRay"]], "Neck/Head/UseRay (RayCast)"],
	["no neck: its head and use ray go with it", [["Neck"]], "Neck (Spatial), Neck/Head (Spatial), Neck/Head/UseRay (RayCast)"],
	["a head that is a Camera: no line", [["Neck/Head", "Camera"]], ""],
]


func test_ready_names_each_missing_part_in_one_line():
	for row in PARTS:
		var rig = CharacterRig.new(self)
		rig.serve()
		var console := ConsoleLog.new()
		var character: RigidBody = rig.add_character(Vector3.ZERO, "Character", false)
		for part in row[1]:
			_replace(character, part[0], part[1] if part.size() > 1 else "")
		fixture.add_child(character)
		var lines := []
		for line in console.lines():
			if line.begins_with("ERROR: _ready: "):
				lines.append(line)
		var expected := [] if row[2] == "" else ["ERROR: _ready: %s lacks %s" % [character.get_path(), row[2]]]
		if console.ok:
			expect_eq(lines, expected, row[0] + ": the error lines of _ready")
		if row[2] != "":
			expect_engine_error("lacks " + row[2])
		yield(renew_fixture(), "completed")


# Walking with input held, the missing head is reported once; once _ready has found a head again
# walking goes on without a line, and a head freed after that is reported once more.
func test_walking_without_a_head_says_so_once_until_it_has_one():
	var rig = CharacterRig.new(self)
	rig.serve()
	var console := ConsoleLog.new()
	var character: RigidBody = rig.add_character(Vector3(0, 0.06, 0), "Character", false)
	_replace(character, "Neck/Head", "")
	fixture.add_child(character)
	expect_engine_error("lacks Neck/Head (Spatial), Neck/Head/UseRay (RayCast)")
	expect_engine_error("lacks Neck/Head/UseRay (RayCast)")  # the second _ready
	expect_engine_error(NO_HEAD)
	rig.press("move_forward")
	yield(rig.frames(FRAMES), "completed")
	if console.ok:
		expect_eq(count_containing(console.lines(), NO_HEAD), 1, "lines while walking without a head")

	var head := Spatial.new()
	head.name = "Head"
	character.get_node("Neck").add_child(head)
	character.request_ready()
	fixture.remove_child(character)
	fixture.add_child(character)
	expect_eq(character.get_head(), head, "the head that _ready found again")
	yield(rig.frames(FRAMES), "completed")
	if console.ok:
		expect_eq(count_containing(console.lines(), NO_HEAD), 1, "lines while walking with the head back")

	head.free()
	yield(rig.frames(FRAMES), "completed")
	if console.ok:
		expect_eq(count_containing(console.lines(), NO_HEAD), 2, "lines after the new head was freed")


# Frees the node at `path` under `character`, children and all; with a class, puts a new node
# of it in its place, which takes over the children.
func _replace(character: Node, path: String, replacement_class: String) -> void:
	var old: Node = character.get_node(path)
	var parent := old.get_parent()
	parent.remove_child(old)
	if replacement_class != "":
		var node: Node = ClassDB.instance(replacement_class)
		node.name = path.get_file()
		parent.add_child(node)
		for child in old.get_children():
			old.remove_child(child)
			node.add_child(child)
	old.free()
