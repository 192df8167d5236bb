# The base of every test script: what the runner hands to each case, and the checks.
#
# A case is a method named test_*. It may yield (e.g. `yield(tree, "idle_frame")`); the
# runner waits for it a bounded number of frames. A failed check is recorded as
#   <script>::<case>: <what>: expected <x>, got <y>
# and the case goes on, so one run shows every broken check of a case.
#
# Engine error lines (stderr lines "ERROR: ...") cannot be read from inside the engine.
# The runner brackets each case with markers on stderr; tests/run_engine_tests.sh then
# checks that every text given to expect_engine_error() appears in an ERROR line between
# the case's markers, and fails the case on any other ERROR or SCRIPT ERROR line there.
extends Reference

var tree: SceneTree  # the running scene tree
var fixture: Spatial  # a fresh node under the tree's root for each case; freed afterwards

var case_id := ""  # "<script>::<case>", set by the runner
var row := -1  # the one row of a table case to run (see runner.gd); -1: every row
var failures := []  # the failure lines of this case
var expected_engine_errors := []  # texts that ERROR lines of this case must contain
var _to_free := []


# --- checks --------------------------------------------------------------------------------

# Same type and equal value (7 and 7.0 differ; objects by identity, arrays and dictionaries
# by content).
func expect_eq(got, expected, what: String) -> bool:
	if _same(got, expected):
		return true
	_record(what, expected, got)
	return false


func expect_true(got, what: String) -> bool:
	return expect_eq(got, true, what)


func expect_false(got, what: String) -> bool:
	return expect_eq(got, false, what)


func expect_null(got, what: String) -> bool:
	return expect_eq(got, null, what)


# Numbers and vectors within `tolerance` per component (engine rotations come back through
# radians, so 90 may read 89.99999).
func expect_near(got, expected, what: String, tolerance := 0.0001) -> bool:
	if _near(got, expected, tolerance):
		return true
	fail(what, describe(expected) + " (within %s)" % tolerance, describe(got))
	return false


# The case must print an engine error line containing `text` (checked after the run).
func expect_engine_error(text: String) -> void:
	expected_engine_errors.append(text)


func fail(what: String, expected_text: String, got_text: String) -> void:
	failures.append("%s: %s: expected %s, got %s" % [case_id, what, expected_text, got_text])


# The rows of a table case that this run takes: all of them, or the one the runner names.
func rows_to_run(rows: Array) -> Array:
	return rows if row < 0 else [rows[row]]


# How many of `lines` contain `text`.
static func count_containing(lines: Array, text: String) -> int:
	var found := 0
	for line in lines:
		if text in line:
			found += 1
	return found


# --- fixtures ------------------------------------------------------------------------------

# Frees `node` after the case unless it went with the fixture; returns it.
func free_later(node: Node) -> Node:
	_to_free.append(node)
	return node


# An instance of a scene, added under the fixture; with `add` false it stays out of the tree
# (so its _ready does not run) and is freed after the case.
func instance_scene(path: String, add := true) -> Node:
	var node: Node = load(path).instance()
	if add:
		fixture.add_child(node)
	else:
		free_later(node)
	return node


# Frees the case's fixture and gives it a new, empty one: for a table of rows that each want
# a fresh scene. Always yields one idle frame, so the old nodes are gone when it completes.
func renew_fixture() -> void:
	if is_instance_valid(fixture):
		release()
	yield(tree, "idle_frame")
	fixture = Spatial.new()
	fixture.name = "Fixture"
	tree.root.add_child(fixture)


# The look nodes of the character fixture (res://scenes/character.tscn).
func arm_of(character: Node) -> Spatial:
	return character.get_node("Neck/SpringArm") as Spatial


func head_of(character: Node) -> Spatial:
	return character.get_node("Neck/Head") as Spatial


func neck_of(character: Node) -> Spatial:
	return character.get_node("Neck") as Spatial


# Called by the runner after the case.
func release() -> void:
	if is_instance_valid(fixture):
		fixture.queue_free()
	for node in _to_free:
		if is_instance_valid(node) and not node.is_queued_for_deletion():
			if not (is_instance_valid(fixture) and fixture.is_a_parent_of(node)):
				node.queue_free()
	_to_free.clear()


# --- describing values ---------------------------------------------------------------------

# A value as a failure line shows it: strings quoted, reals with a decimal point, objects by
# class (and path inside the tree), and a value of no known type said so.
static func describe(value) -> String:
	var type := typeof(value)
	if type < 0 or type >= TYPE_MAX:
		return "<a value of invalid type %d>" % type
	if type == TYPE_NIL:
		return "null"
	if type == TYPE_BOOL:
		return "true" if value else "false"
	if type == TYPE_STRING:
		return '"%s"' % value
	if type == TYPE_REAL:
		var text := str(value)
		if not ("." in text or "e" in text or "inf" in text or "nan" in text):
			text += ".0"
		return text
	if type == TYPE_OBJECT:
		if not is_instance_valid(value):
			return "<freed object>"
		if value is Node and value.is_inside_tree():
			return "%s %s" % [value.get_class(), value.get_path()]
		return str(value)
	if type == TYPE_ARRAY:
		var parts := []
		for item in value:
			parts.append(describe(item))
		return "[" + PoolStringArray(parts).join(", ") + "]"
	return str(value)


func _record(what: String, expected, got) -> void:
	var expected_text := describe(expected)
	var got_text := describe(got)
	if expected_text == got_text or typeof(expected) != typeof(got):
		expected_text += " (%s)" % _type_name(typeof(expected))
		got_text += " (%s)" % _type_name(typeof(got))
	fail(what, expected_text, got_text)


static func _type_name(type: int) -> String:
	var names := [
		"null", "bool", "int", "real", "String", "Vector2", "Rect2", "Vector3", "Transform2D",
		"Plane", "Quat", "AABB", "Basis", "Transform", "Color", "NodePath", "RID", "Object",
		"Dictionary", "Array", "PoolByteArray", "PoolIntArray", "PoolRealArray",
		"PoolStringArray", "PoolVector2Array", "PoolVector3Array", "PoolColorArray",
	]
	return names[type] if type >= 0 and type < names.size() else "type %d" % type


static func _same(a, b) -> bool:
	var type := typeof(a)
	if type != typeof(b) or type < 0 or type >= TYPE_MAX:
		return false
	if type == TYPE_OBJECT:
		return is_instance_valid(a) and is_instance_valid(b) and a == b
	if type == TYPE_ARRAY:
		if a.size() != b.size():
			return false
		for i in a.size():
			if not _same(a[i], b[i]):
				return false
		return true
	if type == TYPE_DICTIONARY:  # the engine compares dictionaries by identity
		if a.size() != b.size():
			return false
		for key in a:
			if not b.has(key) or not _same(a[key], b[key]):
				return false
		return true
	return a == b


static func _near(a, b, tolerance: float) -> bool:
	var ta := typeof(a)
	var tb := typeof(b)
	var numbers := [TYPE_INT, TYPE_REAL]
	if ta in numbers and tb in numbers:
		return abs(float(a) - float(b)) <= tolerance
	if ta == TYPE_VECTOR3 and tb == TYPE_VECTOR3:
		return (
			abs(a.x - b.x) <= tolerance
			and abs(a.y - b.y) <= tolerance
			and abs(a.z - b.z) <= tolerance
		)
	if ta == TYPE_VECTOR2 and tb == TYPE_VECTOR2:
		return abs(a.x - b.x) <= tolerance and abs(a.y - b.y) <= tolerance
	return false
