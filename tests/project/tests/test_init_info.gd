# The init info: get_init_info takes a snapshot of a character's state in a Dictionary, mp_init
# brings another copy to that state. mp_init hands each key, as text, with its value to
# Object.set, so a key that names a property of the character sets it and any other key changes
# nothing; then the name tag shows the "nametag" entry. It refuses the names of the engine's own
# Object and Node properties (what the node is, not its state), each with one error line. The
# Dictionary crosses processes in the game; here both copies live in this process.
extends "res://lib/test_case.gd"

const CharacterRig := preload("res://lib/character_rig.gd")
const ConsoleLog := preload("res://lib/console_log.gd")
const Single := preload("res://lib/single.gd")

const KEYS := ["linear_velocity", "angular_velocity", "controlling_machine", "team", "health", "nametag"]
const TYPES := [TYPE_VECTOR3, TYPE_VECTOR3, TYPE_BOOL, TYPE_STRING, TYPE_INT, TYPE_STRING]

var _rig


func test_init_info_of_a_character_at_rest_holds_six_entries_in_order():
	var character := _character("Character")
	_tag(character).text = "Alice"
	var info: Dictionary = character.get_init_info()
	expect_eq(info.keys(), KEYS, "keys in order")
	for i in KEYS.size():
		expect_eq(typeof(info.get(KEYS[i])), TYPES[i], "the type of \"%s\"" % KEYS[i])
	expect_eq(info.values(), [Vector3.ZERO, Vector3.ZERO, false, "RED", 100, "Alice"], "values in order")


# The snapshot is taken at the call: the body's velocities of the moment, the fields as they are
# and the text of the child "Nametag" found afresh (here another label than the one that the
# set-up found). Taking it changes nothing.
func test_init_info_is_read_at_the_call_and_changes_nothing():
	var character := _character("Character")
	var machine := free_later(RigidBody.new())
	character.take_control_of_machine(machine)
	character.linear_velocity = Vector3(1.5, -2, 3.25)
	character.angular_velocity = Vector3(0.5, 0, -1)
	character.team = "BLUE"
	character.health = -7
	var old_tag := _tag(character)
	old_tag.name = "OldNametag"
	var new_tag := Label3D.new()
	new_tag.name = "Nametag"
	new_tag.text = "Bob"
	character.add_child(new_tag)
	var before := _properties(character)
	var info: Dictionary = character.get_init_info()
	expect_eq(info.values(), [Vector3(1.5, -2, 3.25), Vector3(0.5, 0, -1), true, "BLUE", -7, "Bob"], "values in order")
	_expect_properties(character, before)


# [what, the source copy controls a machine, the other copy controls one]: the other copy gets the
# same team, health, velocities and name tag; controlling_machine does not carry over either way.
const COPIES := [
	["from a copy that controls a machine to one that does not", true, false],
	["from a copy that controls none to one that does", false, true],
]


func test_mp_init_gives_another_copy_the_same_state():
	for row in COPIES:
		var source := _character("Source")
		var copy := _character("Copy")
		var what: String = row[0] + ": "
		if row[1]:
			source.take_control_of_machine(free_later(RigidBody.new()))
		if row[2]:
			copy.take_control_of_machine(free_later(RigidBody.new()))
		source.team = "BLUE"
		source.health = 37
		source.linear_velocity = Vector3(4, 0.5, -2)
		source.angular_velocity = Vector3(0, 1.25, 0)
		_tag(source).text = "Carol"

		copy.mp_init(source.get_init_info())
		expect_eq(copy.team, "BLUE", what + "team")
		expect_eq(copy.health, 37, what + "health")
		expect_eq(copy.linear_velocity, Vector3(4, 0.5, -2), what + "linear velocity")
		expect_eq(copy.angular_velocity, Vector3(0, 1.25, 0), what + "angular velocity")
		expect_eq(_tag(copy).text, "Carol", what + "the name tag's text")
		expect_eq(copy.get_init_info()["controlling_machine"], row[2], what + "the copy's controlling_machine")
		source.free()
		copy.free()


# [what, the Dictionary]: without a "nametag" entry mp_init applies the rest, then adds the entry,
# with a nil value, to the caller's own Dictionary, and the name tag shows nil's text form.
const WITHOUT_NAMETAG := [
	["an empty Dictionary", {}],
	["health only", {"health": 55}],
]


func test_mp_init_without_a_nametag_entry_adds_one_with_a_nil_value():
	var character := _character("Character")
	for row in WITHOUT_NAMETAG:
		var info: Dictionary = row[1].duplicate()
		var expected_health: int = info.get("health", character.health)
		_tag(character).text = "before"
		character.mp_init(info)
		var what: String = row[0] + ": "
		expect_true(info.has("nametag"), what + "the caller's Dictionary has \"nametag\"")
		expect_null(info.get("nametag", "missing"), what + "its value")
		expect_eq(info.size(), row[1].size() + 1, what + "entries afterwards")
		expect_eq(_tag(character).text, "Null", what + "the name tag's text, nil's text form")
		expect_eq(character.health, expected_health, what + "health")


# [what, the "nametag" value, the name tag's text]: the engine's text form of the value.
const NAMETAG_TEXTS := [
	["a String", "Dave", "Dave"],
	["an empty String", "", ""],
	["an integer", 42, "42"],
	["a real", 2.5, "2.5"],
	["a bool", true, "True"],
	["a Vector3", Vector3(1, 2, 3), "(1, 2, 3)"],
	["nil", null, "Null"],
]


func test_mp_init_shows_the_nametag_entry_in_its_text_form():
	var character := _character("Character")
	for row in NAMETAG_TEXTS:
		character.mp_init({"nametag": row[1]})
		expect_eq(_tag(character).text, row[2], "a \"nametag\" of %s: the name tag's text" % row[0])


# Keys that name other properties of the character apply, its registered ones and the body's
# alike, and so does a key that is no String but has a property's name as its text; every other
# property keeps its value.
func test_mp_init_applies_keys_that_name_other_properties():
	var character := _character("Character")
	var info := {
		"walk_speed": 7.5,
		"FOV": 70.0,
		"mouse_sensitivity": 3.0,
		"jump_height": 250.0,
		"is_player": true,
		"gravity_scale": 0.25,
		"mass": 12.0,
		NodePath("health"): 9,
	}
	var expected := _properties(character)
	for key in info:
		expected[str(key)] = info[key]
	# The weight follows the mass: mass times the default gravity, in single precision.
	expected["weight"] = Single.mul(12.0, ProjectSettings.get_setting("physics/3d/default_gravity"))
	character.mp_init(info)
	_expect_properties(character, expected)


# Keys that name no property change nothing, and say nothing: "controlling_machine" and
# "nametag" among them, keys of other types, and a key that differs from a property's name only
# in letter case.
func test_mp_init_ignores_keys_that_name_no_property():
	var character := _character("Character")
	var before := _properties(character)
	var info := {
		"controlling_machine": true,
		"no_such_property": 3,
		"Health": 1,
		"walk speed": 1.0,
		7: "seven",
		Vector2(1, 2): "a vector",
		"": "empty",
		"nametag": "Eve",
	}
	character.mp_init(info)
	_expect_properties(character, before)
	expect_false(character.get_init_info()["controlling_machine"], "controlling_machine")
	expect_eq(_tag(character).text, "Eve", "the name tag's text")


# [the name, a value that would change it]: the engine's Object and Node properties are refused,
# one error line each, and keep their values; the rest of the Dictionary still applies.
const IDENTITY := [
	["script", null],
	["__meta__", {"planted": true}],
	["_import_path", NodePath("res://elsewhere.tscn")],
	["custom_multiplayer", "a new MultiplayerAPI"],
	["editor_description", "planted"],
	["filename", "res://elsewhere.tscn"],
	["multiplayer", "a new MultiplayerAPI"],
	["name", "Renamed"],
	["owner", "the fixture"],
	["pause_mode", Node.PAUSE_MODE_PROCESS],
	["physics_interpolation_mode", Node.PHYSICS_INTERPOLATION_MODE_OFF],
	["process_priority", 7],
	["unique_name_in_owner", true],
]


func test_mp_init_refuses_the_node_identity_properties():
	for row in IDENTITY:
		expect_engine_error("mp_init: refused to set \"%s\" on /root/Fixture/Character" % row[0])
	var character := _character("Character")
	var console := ConsoleLog.new()
	expect_true(console.ok, "the console output can be read back (run through tests/run_engine_tests.sh)")
	var before := {}
	var info := {"health": 42}
	for row in IDENTITY:
		before[row[0]] = character.get(row[0])
		info[row[0]] = _identity_value(row[1])
	info["nametag"] = "Frank"
	character.mp_init(info)

	for row in IDENTITY:
		var name: String = row[0]
		if not _equal(character.get(name), before[name]):
			expect_eq(character.get(name), before[name], "\"%s\" afterwards" % name)
		expect_eq(count_containing(console.lines(), "refused to set \"%s\"" % name), 1, "error lines for \"%s\"" % name)
	expect_true(character.has_method("mp_init"), "still a PlayerController")
	expect_eq(character.health, 42, "health, applied")
	expect_eq(_tag(character).text, "Frank", "the name tag's text")


# --- what the library decides --------------------------------------------------------------

# [what, how the name tag goes]: without a Label3D "Nametag" the entry is "" and one error line
# says why; the other entries are as ever.
const NO_NAMETAG := [
	["no child \"Nametag\"", "remove"],
	["a \"Nametag\" that is no Label3D", "replace"],
]


func test_init_info_without_a_name_tag_label_has_an_empty_nametag():
	expect_engine_error("get_init_info: /root/Fixture/Character has no Label3D \"Nametag\"; its text is left empty")
	var character := _character("Character")
	var console := ConsoleLog.new()
	for row in NO_NAMETAG:
		var tag := character.get_node_or_null("Nametag")
		if tag != null:
			tag.name = "Gone"
			tag.queue_free()
		if row[1] == "replace":
			var impostor := Spatial.new()
			impostor.name = "Nametag"
			character.add_child(impostor)
		var info: Dictionary = character.get_init_info()
		expect_eq(info.keys(), KEYS, row[0] + ": keys")
		expect_eq(info.get("nametag"), "", row[0] + ": \"nametag\"")
		expect_eq(info.get("health"), 100, row[0] + ": \"health\"")
	expect_eq(count_containing(console.lines(), "has no Label3D \"Nametag\""), NO_NAMETAG.size(), "error lines")


# Before the set-up (outside the tree, so _ready has not found the name tag) mp_init applies the
# properties, adds the missing "nametag" entry and says in one line that it has no name tag.
func test_mp_init_before_the_set_up_applies_the_properties():
	expect_engine_error("mp_init: the character has no name tag to show the text on")
	_rig = CharacterRig.new(self)
	var character: RigidBody = _rig.add_character(Vector3.ZERO, "Unready", false)
	var info := {"health": 12, "team": "BLUE"}
	character.mp_init(info)
	expect_eq(character.health, 12, "health")
	expect_eq(character.team, "BLUE", "team")
	expect_true(info.has("nametag"), "the caller's Dictionary has \"nametag\"")


# The same, with a name that is refused: one error line for it, as in the tree.
func test_mp_init_before_the_set_up_refuses_an_identity_key_in_one_line():
	expect_engine_error("mp_init: refused to set \"name\"")
	expect_engine_error("mp_init: the character has no name tag to show the text on")
	_rig = CharacterRig.new(self)
	var character: RigidBody = _rig.add_character(Vector3.ZERO, "Unready", false)
	character.mp_init({"name": "Renamed", "health": 12})
	expect_eq(character.name, "Unready", "name")
	expect_eq(character.health, 12, "health")


# --- the fixture ---------------------------------------------------------------------------

# A character named `character_name` under the fixture, with the test world; no network.
func _character(character_name: String) -> RigidBody:
	if _rig == null:
		_rig = CharacterRig.new(self)
	return _rig.add_character(Vector3.ZERO, character_name)


func _tag(character: Node) -> Label3D:
	return character.get_node("Nametag") as Label3D


func _identity_value(value):
	if value is String and value == "a new MultiplayerAPI":
		return MultiplayerAPI.new()
	if value is String and value == "the fixture":
		return fixture
	return value


# Every property that the character lists, by name, with its value.
static func _properties(object: Object) -> Dictionary:
	var values := {}
	for property in object.get_property_list():
		if property.usage & (PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_GROUP):
			continue
		values[property.name] = object.get(property.name)
	return values


# Each property of `expected` has that value, and the character lists no other.
func _expect_properties(object: Object, expected: Dictionary) -> void:
	var now := _properties(object)
	for name in now:
		if not expected.has(name):
			fail("property \"%s\"" % name, "not listed", describe(now[name]))
		elif not _equal(now[name], expected[name]):
			expect_eq(now[name], expected[name], "property \"%s\"" % name)


# Like the checks' own comparison, with no object (null) equal to no object.
static func _equal(a, b) -> bool:
	if typeof(a) == TYPE_OBJECT and typeof(b) == TYPE_OBJECT:
		return a == b
	return _same(a, b)
