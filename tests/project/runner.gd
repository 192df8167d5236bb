# Runs every case of res://tests/test_*.gd: scripts sorted by name, in each the methods
# named test_* sorted by name, each with a fresh fixture node under the tree's root.
#
#   tools/godot.sh --path tests/project --fixed-fps 60 -s res://runner.gd
#   tools/godot.sh ... -s res://runner.gd -- --tests-dir res://windowed    (another folder)
#   tools/godot.sh ... -s res://runner.gd -- --only <id> [--row K]  (one case; one row of it)
#   tools/godot.sh ... -s res://runner.gd -- --list                 (the cases, on stdout)
#
# A test script may hold a table of cases as the constant ROWS, an Array whose elements each
# start with the row's name. Its case runs every row, or with --row K only the row K (then the
# case's id is "<script>::<case>[<row name>]"), so that a row that may crash the engine can run
# in an engine process of its own (tests/run_lifetime_tests.sh). --list prints one line per
# case, "<id>", or for a case of a table script one line per row, "<id>\t<K>".
#
# Meant to be run by tests/run_engine_tests.sh, which reads the markers below from stderr,
# checks the engine error lines of each case and prints the tally. Markers (tab-separated,
# on stderr so that they keep their order with the engine's error lines):
#   @@CASE_START <id>            a case begins; <id> is "<script>::<case>"
#   @@LOAD_START <id>            a test script is loaded (<id> "<script>::(load)"); this
#                                counts as a case only if it fails
#   @@EXPECT_ERROR <id> <text>   an ERROR line of this case must contain <text>
#   @@FAIL <id> <line>           a failed check
#   @@CASE_END <id>              the case, its clean-up and its deferred calls are over
#   @@DONE                       every case ran
extends SceneTree

const DEFAULT_TEST_DIR := "res://tests"
# The most idle frames that a yielding case may take before it counts as hung (10 s of game
# time at the 60 frames per second that run_engine_tests.sh fixes).
const MAX_CASE_FRAMES := 600

var _case_finished := false
var _test_dir := DEFAULT_TEST_DIR
var _only := ""  # the id of the one case to run; "" runs all
var _row := -1  # the row of a table case to run; -1 runs every row


func _initialize() -> void:
	_test_dir = _user_argument("--tests-dir", DEFAULT_TEST_DIR).trim_suffix("/")
	_only = _user_argument("--only", "")
	_row = int(_user_argument("--row", "-1"))
	if _user_argument("--list", null) != null:
		_list_cases()
		quit(0)
		return
	_run_all()


# The value that follows `option` among the user arguments (after "--"); "" for an option
# without one, `default` when it is not given.
func _user_argument(option: String, default):
	var args := OS.get_cmdline_args()
	var user := args.find("--")
	if user < 0:
		return default
	var at := args.find(option, user)
	if at < 0:
		return default
	return args[at + 1] if at + 1 < args.size() and not args[at + 1].begins_with("--") else ""


func _list_cases() -> void:
	for path in _test_scripts():
		var script = load(path)
		if script == null or not script.can_instance():
			continue
		var rows = script.get_script_constant_map().get("ROWS")
		for case_name in _case_names(script):
			var id: String = path.get_file() + "::" + case_name
			if rows is Array:
				for k in rows.size():
					print("%s\t%d" % [id, k])
			else:
				print(id)


func _run_all() -> void:
	# The first case starts in a frame, as every later one does.
	yield(self, "idle_frame")
	for path in _test_scripts():
		var file: String = path.get_file()
		var load_id := file + "::(load)"
		_marker("LOAD_START", load_id)
		var script = load(path)
		var loaded: bool = script != null and script.can_instance()
		if not loaded:
			_marker("FAIL", load_id, "%s: the script: expected it to load, got an error" % load_id)
		_marker("CASE_END", load_id)
		if not loaded:
			continue
		for case_name in _case_names(script):
			var id: String = file + "::" + case_name
			if _only != "" and id != _only:
				continue
			if _row >= 0:
				id += "[%s]" % script.get_script_constant_map()["ROWS"][_row][0]
			yield(_run_case(script, id, case_name), "completed")
	_marker("DONE")
	quit(0)


# Always yields at least once, so that its caller can wait for "completed".
func _run_case(script: Script, id: String, case_name: String) -> void:
	_marker("CASE_START", id)
	var test = script.new()
	test.tree = self
	test.case_id = id
	test.row = _row
	test.fixture = Spatial.new()
	test.fixture.name = "Fixture"
	root.add_child(test.fixture)

	_case_finished = false
	var state = test.call(case_name)
	if state is GDScriptFunctionState:
		state.connect("completed", self, "_on_case_completed", [], CONNECT_ONESHOT)
		var frames := 0
		while not _case_finished and frames < MAX_CASE_FRAMES:
			yield(self, "idle_frame")
			frames += 1
		if not _case_finished:
			test.fail("the case", "it to finish within %d frames" % MAX_CASE_FRAMES, "it still waiting")

	test.release()
	# The freed nodes go and the deferred calls of the case run inside its markers.
	yield(self, "idle_frame")
	for text in test.expected_engine_errors:
		_marker("EXPECT_ERROR", id, text)
	for line in test.failures:
		_marker("FAIL", id, line)
	_marker("CASE_END", id)


func _on_case_completed(_result = null) -> void:
	_case_finished = true


func _test_scripts() -> Array:
	var found := []
	var dir := Directory.new()
	if dir.open(_test_dir) != OK:
		return found
	dir.list_dir_begin(true, true)
	var name := dir.get_next()
	while name != "":
		if not dir.current_is_dir() and name.begins_with("test_") and name.get_extension() == "gd":
			found.append(_test_dir + "/" + name)
		name = dir.get_next()
	dir.list_dir_end()
	found.sort()
	return found


func _case_names(script: Script) -> Array:
	var names := []
	for method in script.get_script_method_list():
		if method.name.begins_with("test_") and not method.name in names:
			names.append(method.name)
	names.sort()
	return names


func _marker(kind: String, id := "", text := "") -> void:
	var line := "@@" + kind
	if id != "":
		line += "\t" + id
	if text != "":
		line += "\t" + text.replace("\n", " ")
	printerr(line)
