# The lines that this engine process prints on its standard output from now on.
#
# The engine gives a script no hook on its output, so this reads it back: under
# tests/run_engine_tests.sh the standard output is a file (the run's log), which
# /proc/self/fd/1 opens again for reading; the project flushes it at every print. Where the
# output is no file (a terminal or a pipe), `ok` is false and `lines` returns nothing.
extends Reference

const OUTPUT := "/proc/self/fd/1"

var ok := false
var _file := File.new()
var _start := 0


func _init():
	if _file.open(OUTPUT, File.READ) != OK:
		return
	_start = _file.get_len()
	ok = _start >= 0


# The lines printed since this log was made, without their line ends.
func lines() -> Array:
	if not ok:
		return []
	_file.seek(_start)
	var text := _file.get_buffer(_file.get_len() - _start).get_string_from_utf8()
	var found := Array(text.split("\n"))
	if not found.empty() and found.back() == "":
		found.pop_back()
	return found


# How many of those lines are exactly `line`.
func count(line: String) -> int:
	return lines().count(line)
