# One process's story of the round. Each line of the file is
#   milliseconds since 1970 <TAB> who <TAB> tag <TAB> text
# so that tools/run_demo.sh can merge the files of the server and the clients in time
# order and check the tags; the text also goes to the console.
extends Reference

var who = ""
var _file = null


func _init(path, who_):
	who = who_
	if path == "":
		return
	_file = File.new()
	if _file.open(path, File.WRITE) != OK:
		push_error("cannot write the event log %s" % path)
		_file = null


func write(tag, text):
	print("[%s] %s" % [who, text])
	if _file != null:
		_file.store_line("%d\t%s\t%s\t%s" % [OS.get_system_time_msecs(), who, tag, text.replace("\t", " ")])
		_file.flush()


func close():
	if _file != null:
		_file.close()
		_file = null
