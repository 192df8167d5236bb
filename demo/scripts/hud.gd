# HUD: the list of characters (refreshed when a character's owner changes, which the
# character tells through update_characters, and twice a second for the health), the
# crosshair, the chat and a line of help.
extends CanvasLayer

const MAX_CHAT_LINES = 6

var _chat_lines = []
var _seen_tags = {}
var _refresh = 0.0

onready var world = get_parent()
onready var roster = $Roster
onready var chat_lines = $Chat/ChatLines
onready var chat_edit = $Chat/ChatEdit


# Called by every character on a client after it changed owner.
func update_characters():
	_fill_roster()
	# Tell, once per character, what name tag this player sees on the others.
	for c in world.characters.get_children():
		var tag = c.get_node("Nametag")
		if c != world.player_char and tag.visible and tag.text != "" and not _seen_tags.has(c.name):
			_seen_tags[c.name] = true
			world.event("sees:" + tag.text, "I see %s with the name tag \"%s\"" % [c.name, tag.text])


func _process(delta):
	_refresh -= delta
	if _refresh <= 0.0:
		_refresh = 0.5
		_fill_roster()


func _fill_roster():
	var lines = ["Characters:"]
	for c in world.characters.get_children():
		var owner_id = c.get_network_master()
		var who = world.get_players_info(owner_id, 0) if owner_id != 1 else "nobody"
		var you = "  (you)" if c == world.player_char else ""
		lines.append("  %s  %s  health %d%s" % [c.name, who, c.health, you])
	if lines.size() == 1:
		lines.append("  none yet")
	roster.text = PoolStringArray(lines).join("\n")


func open_chat():
	chat_edit.text = ""
	chat_edit.visible = true
	chat_edit.grab_focus()


func close_chat():
	chat_edit.release_focus()
	chat_edit.visible = false


func chat_text():
	return chat_edit.text.strip_edges()


# What a bot types into the chat line.
func type_chat(text):
	chat_edit.text = text


func add_chat_line(line):
	_chat_lines.append(line)
	while _chat_lines.size() > MAX_CHAT_LINES:
		_chat_lines.pop_front()
	chat_lines.text = PoolStringArray(_chat_lines).join("\n")
