# GAMEWORLD, the world node of the demo game.
#
# The character (PlayerController) calls this node by method name: get_cam,
# get_client_id, is_chatting_f, get_players_info, set_player_char, the server relay
# _call_on_server, and game_killsound / game_hitsound on the shooter's peer. Around
# that contract it runs the network session. The server (peer 1) admits players,
# spawns their characters, decides their requests and removes the dead; a client
# plays one character, with a person at the keyboard or a bot (scripts/bot.gd).
#
# Command line options (after "--"), all optional:
#   --demo-role=server|client|bot   --demo-port=N       --demo-host=127.0.0.1
#   --demo-name=NAME                --demo-spawn=West   (a spawn point of the level)
#   --demo-players=N (server: a scripted round of N bots; 0 = an open game)
#   --demo-log=FILE (the event log)  --demo-shots=DIR (bot screenshots)
#   --demo-timeout=SECONDS (watchdog: the process quits with code 2)
extends Spatial

const CharacterScene = preload("res://scenes/character.tscn")
const RocketScene = preload("res://scenes/rocket.tscn")
const EventLog = preload("res://scripts/event_log.gd")
const Bot = preload("res://scripts/bot.gd")
const Referee = preload("res://scripts/referee.gd")

const DEFAULT_PORT = 27015
const RESPAWN_DELAY = 2.0
const ROCKET_DAMAGE = 60
const MACHINE_REACH = 5.0
const END_GRACE = 3.0
const COLOURS = [
	Color(0.86, 0.33, 0.3), Color(0.3, 0.52, 0.92), Color(0.35, 0.75, 0.38), Color(0.92, 0.76, 0.22),
]

var options = {}
var role = "client"
var player_name = ""
var players = {}            # peer id -> {"name": String, "spawn": String, "colour": int}
var chatting = false
var player_char = null      # the character that this peer plays, as set_player_char tells
var heard = {"hitsound": 0, "killsound": 0}
var event_log

# Server only.
var _expected_players = 0
var _char_owner = {}        # character name -> player name
var _next_number = {}       # player name -> number of that player's next character
var _removing = {}          # names of characters whose removal has been sent
var _bots_done = {}         # peer id -> whether its plan went through
var _rocket_count = 0
var _round_over = false
var _round_ok = false
var _quitting = false

# Clients only.
var _bot = null
var _bot_ok = false

onready var characters = $Characters
onready var rockets = $Rockets
onready var level = $Level
onready var hud = $HUD
onready var cam = $DEFAULTCAM/PlayerCam


func _ready():
	_parse_options()
	role = options.get("role", "client")
	var default_name = "server" if role == "server" else OS.get_environment("USER").capitalize()
	player_name = options.get("name", default_name if default_name != "" else "Player")
	event_log = EventLog.new(options.get("log", ""), "server" if role == "server" else player_name)
	_start_watchdog(float(options.get("timeout", "0")))
	get_tree().connect("network_peer_connected", self, "_on_peer_connected")
	get_tree().connect("network_peer_disconnected", self, "_on_peer_disconnected")
	if role == "server":
		_host()
	else:
		_join()


func _parse_options():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--demo-"):
			var pair = arg.substr(7).split("=", true, 1)
			options[pair[0]] = pair[1] if pair.size() > 1 else "yes"


func event(tag, text):
	event_log.write(tag, text)


# ---- the world contract -------------------------------------------------------------

func get_cam():
	return cam


func get_client_id():
	return get_tree().get_network_unique_id()


func is_chatting_f():
	return chatting


# What the name tag of the given peer's character shows (what = 0: the player's name).
func get_players_info(peer_id, _what):
	var player = players.get(int(peer_id))
	return player["name"] if player != null else "peer %d" % int(peer_id)


func set_player_char(character):
	if character is Node:
		player_char = character
		if role != "server":
			event("plays", "I play %s; the camera sits on its head" % character.name)
	else:
		player_char = null
		if role != "server":
			event("parked", "I have no character now; the camera looks over the level from DEFAULTCAM")


# The server relay: requests that a character sends to peer 1.
remote func _call_on_server(request_name, payload):
	if not get_tree().is_network_server():
		push_error("_call_on_server reached a client")
		return
	var sender = get_tree().get_rpc_sender_id()
	match request_name:
		"_client_request_control_vehicle":
			_on_control_request(sender, payload)
		"_character_death":
			_on_character_death(sender, payload)
		_:
			event("refused", "peer %d sent the unknown request \"%s\"" % [sender, request_name])


remote func game_hitsound():
	heard["hitsound"] += 1
	event("hitsound", "*ding* the hit sound: my shot hit (the victim's peer %d says so)" % get_tree().get_rpc_sender_id())


remote func game_killsound():
	heard["killsound"] += 1
	event("killsound", "*DING DING* the kill sound: my shot killed (the victim's peer %d says so)" % get_tree().get_rpc_sender_id())


# ---- the session --------------------------------------------------------------------

func _host():
	var port = int(options.get("port", DEFAULT_PORT))
	var peer = NetworkedMultiplayerENet.new()
	peer.set_bind_ip("127.0.0.1")
	var err = peer.create_server(port, 8)
	if err != OK:
		event("error", "cannot listen on 127.0.0.1:%d (error %d)" % [port, err])
		_quit(1)
		return
	get_tree().network_peer = peer
	_expected_players = int(options.get("players", "0"))
	var referee = Referee.new()
	referee.name = "Referee"
	referee.world = self
	add_child(referee)
	if _expected_players > 0:
		event("listen", "listening on 127.0.0.1:%d; the round starts when %d players have joined" % [port, _expected_players])
	else:
		event("listen", "listening on 127.0.0.1:%d; an open game, join at any time" % port)


func _join():
	var host = options.get("host", "127.0.0.1")
	var port = int(options.get("port", DEFAULT_PORT))
	var peer = NetworkedMultiplayerENet.new()
	var err = peer.create_client(host, port)
	if err != OK:
		event("error", "cannot connect to %s:%d (error %d)" % [host, port, err])
		_quit(1)
		return
	get_tree().network_peer = peer
	get_tree().connect("connected_to_server", self, "_on_connected")
	get_tree().connect("connection_failed", self, "_on_connection_failed")
	get_tree().connect("server_disconnected", self, "_on_server_disconnected")
	if role == "bot":
		_bot = Bot.new()
		_bot.name = "Bot"
		_bot.world = self
		_bot.plan = player_name
		_bot.shots_dir = options.get("shots", "")
		add_child(_bot)


func _on_connected():
	event("connected", "connected to the server as peer %d" % get_tree().get_network_unique_id())
	# Say hello only now: the server knows this peer by the time the call arrives.
	rpc_id(1, "hello", player_name, options.get("spawn", ""))


func _on_connection_failed():
	event("error", "could not connect to the server")
	_quit(1)


func _on_server_disconnected():
	if _round_over:
		return
	event("error", "the server went away")
	_quit(1)


func _on_peer_connected(id):
	if get_tree().is_network_server():
		event("peer", "peer %d connected; waiting for its hello" % id)


func _on_peer_disconnected(id):
	if not get_tree().is_network_server() or not players.has(id):
		return
	var name = players[id]["name"]
	players.erase(id)
	event("left:" + name, "%s (peer %d) left the game" % [name, id])
	rpc("set_players", players)
	for c in characters.get_children():
		if c.get_network_master() == id and not _removing.has(c.name):
			_removing[c.name] = true
			c.rpc("remove_dead_character")
	if _round_over and players.empty():
		_quit(0 if _round_ok else 1)
	elif _expected_players == 0 and players.empty():
		_quit_if_still_empty()


func _quit_if_still_empty():
	yield(get_tree().create_timer(10.0), "timeout")
	if players.empty():
		event("bye", "nobody is left; the server stops")
		_quit(0)


remote func hello(name, spawn_wish):
	if not get_tree().is_network_server():
		return
	var id = get_tree().get_rpc_sender_id()
	if players.has(id):
		return
	name = _unique_player_name(_node_safe(str(name)))
	players[id] = {"name": name, "spawn": level.free_spawn(str(spawn_wish), _used_spawns()), "colour": players.size() % COLOURS.size()}
	event("joined:" + name, "%s joined as peer %d" % [name, id])
	rpc("set_players", players)
	# A late joiner gets the characters that are there already, with their owners.
	for c in characters.get_children():
		if _removing.has(c.name):
			continue
		rpc_id(id, "spawn_character", c.name, c.transform, c.get_meta("colour"))
		if c.get_network_master() != 1:
			c.rpc_id(id, "set_net_owner", c.get_network_master())
	if _expected_players == 0:
		_spawn_for(id)
	elif players.size() == _expected_players:
		event("start", "all %d players are here: the round begins" % _expected_players)
		for peer_id in players:
			_spawn_for(peer_id)


# A player's name becomes part of node names: keep the characters that node names allow.
func _node_safe(text):
	var safe = ""
	for ch in text.strip_edges().substr(0, 24):
		if not ch in [".", ":", "@", "/", "\"", "%", " "]:
			safe += ch
	return safe


func _unique_player_name(wanted):
	if wanted == "":
		wanted = "Player"
	var taken = []
	for p in players.values():
		taken.append(p["name"])
	var candidate = wanted
	var n = 2
	while candidate in taken:
		candidate = "%s%d" % [wanted, n]
		n += 1
	return candidate


func _used_spawns():
	var used = []
	for p in players.values():
		used.append(p["spawn"])
	return used


remote func set_players(table):
	if get_tree().get_rpc_sender_id() == 1:
		players = table


# Server: a new character at the player's spawn point, given to that player.
func _spawn_for(peer_id):
	if not players.has(peer_id) or _round_over:
		return
	var player = players[peer_id]
	var number = _next_number.get(player["name"], 1)
	_next_number[player["name"]] = number + 1
	var char_name = "%s_%d" % [player["name"], number]
	_char_owner[char_name] = player["name"]
	rpc("spawn_character", char_name, level.spawn_transform(player["spawn"]), player["colour"])
	var character = characters.get_node(char_name)
	character.rpc("set_net_owner", peer_id)
	var tag = "owns:" if number == 1 else "respawn:"
	event(tag + player["name"], "%s is %s's character now: its network master is peer %d (spawn point %s)" % [char_name, player["name"], peer_id, player["spawn"]])


remotesync func spawn_character(char_name, xform, colour):
	if not _from_server():
		return
	var character = CharacterScene.instance()
	character.name = char_name
	character.transform = xform
	character.set_meta("colour", colour)
	var body_material = SpatialMaterial.new()
	body_material.albedo_color = COLOURS[int(colour) % COLOURS.size()]
	character.get_node("Body").material_override = body_material
	characters.add_child(character)
	character.connect("tree_exiting", self, "_on_character_gone", [char_name])


func _on_character_gone(char_name):
	if _quitting:
		return
	if role == "server":
		event("removed:" + _char_owner.get(char_name, "?"), "%s is removed from the game" % char_name)
	else:
		event("removed", "%s is gone from my game" % char_name)


func _from_server():
	var sender = get_tree().get_rpc_sender_id()
	return sender == 0 or sender == 1


# ---- requests, decided by the server --------------------------------------------------

func _on_control_request(sender, request):
	var who = get_players_info(sender, 0)
	var character = characters.get_node_or_null(str(request.get("char_name", "")))
	var machine_path = request.get("machine_path", NodePath())
	var machine = get_node_or_null(machine_path) if machine_path is NodePath else null
	var refusal = ""
	if character == null or character.get_network_master() != sender or int(request.get("id", -1)) != sender:
		refusal = "it may not speak for that character"
	elif machine == null or not machine.has_method("take_driver"):
		refusal = "there is no machine at %s" % str(machine_path)
	elif machine.driver_name != "":
		refusal = "%s drives it already" % machine.driver_name
	elif character.global_transform.origin.distance_to(machine.global_transform.origin) > MACHINE_REACH:
		refusal = "it is too far away"
	if refusal != "":
		event("refused", "%s's request for a machine is refused: %s" % [who, refusal])
		return
	event("request:" + who, "%s (%s) asks to drive the %s" % [who, character.name, machine.name])
	rpc("machine_taken", get_path_to(machine), character.name, sender)


# Every peer: the character takes the machine on its own copy.
remotesync func machine_taken(machine_path, char_name, peer_id):
	if not _from_server():
		return
	var machine = get_node_or_null(machine_path)
	var character = characters.get_node_or_null(char_name)
	if machine == null:
		return
	machine.take_driver(char_name, peer_id)
	if character != null:
		character.take_control_of_machine(machine)
	if role == "server":
		event("machine:" + get_players_info(peer_id, 0), "%s takes control of the %s" % [char_name, machine.name])


# Server: the driver lets go (or is gone).
func release_machine(machine):
	rpc("machine_released", get_path_to(machine))


remotesync func machine_released(machine_path):
	if not _from_server():
		return
	var machine = get_node_or_null(machine_path)
	if machine == null or machine.driver_name == "":
		return
	var char_name = machine.driver_name
	var peer_id = machine.driver_peer
	machine.drop_driver()
	var character = characters.get_node_or_null(char_name)
	if character != null and not character.is_queued_for_deletion():
		character.lose_machine()
	if role == "server":
		event("leaves-machine:" + get_players_info(peer_id, 0), "%s gets out of the %s" % [char_name, machine.name])


func _on_character_death(sender, report):
	var victim = str(report.get("victim", ""))
	var character = characters.get_node_or_null(victim)
	if character == null or _removing.has(victim):
		return  # the same death, reported again until the removal arrives
	var owner_id = character.get_network_master()
	if sender != 0 and sender != owner_id:
		event("refused", "peer %d reported the death of %s, which it does not own" % [sender, victim])
		return
	_removing[victim] = true
	if has_node("Referee"):
		$Referee.check(character)
	var owner_name = get_players_info(owner_id, 0)
	var killer_id = int(report.get("killer_id", 0))
	var killer = str(report.get("killer", "?"))
	event("dies:" + owner_name, "%s dies: %s (killer: %s, peer %d)" % [victim, str(report.get("extra", "")), killer, killer_id])
	if killer_id != 1 and killer_id != owner_id:
		event("killed:" + owner_name, "%s was killed by %s" % [victim, killer])
	for machine in level.machines():
		if machine.driver_name == victim:
			release_machine(machine)
	character.rpc("remove_dead_character")
	event("remove", "the server removes %s on every peer and gives %s a new character in %d s" % [victim, owner_name, RESPAWN_DELAY])
	yield(get_tree().create_timer(RESPAWN_DELAY), "timeout")
	_spawn_for(owner_id)


# ---- rockets ----------------------------------------------------------------------------

# Server: a machine fires at the nearest character that is not its driver.
func launch_rocket(machine):
	var target = _nearest_target(machine)
	_rocket_count += 1
	var rocket_name = "Rocket_%d" % _rocket_count
	var shooter = [machine.driver_peer, get_players_info(machine.driver_peer, 0)]
	var target_name = target.name if target != null else ""
	rpc("spawn_rocket", rocket_name, machine.muzzle_transform(), target_name, shooter)
	var aim = "at %s" % target_name if target != null else "into the blue"
	event("fires:" + shooter[1], "%s fires a rocket from the %s %s" % [machine.driver_name, machine.name, aim])


func _nearest_target(machine):
	var best = null
	var best_distance = INF
	for c in characters.get_children():
		if c.name == machine.driver_name or _removing.has(c.name) or c.global_transform.origin.y < -5.0:
			continue
		var d = c.global_transform.origin.distance_to(machine.global_transform.origin)
		if d < best_distance:
			best = c
			best_distance = d
	return best


remotesync func spawn_rocket(rocket_name, xform, target_name, shooter):
	if not _from_server():
		return
	var rocket = RocketScene.instance()
	rocket.name = rocket_name
	rocket.transform = xform
	rocket.target_name = target_name
	rocket.shooter = shooter
	rocket.world = self
	rockets.add_child(rocket)


# Server: a rocket reached its target.
func rocket_hit(rocket, target):
	var owner_name = get_players_info(target.get_network_master(), 0)
	event("hit:" + owner_name, "%s's rocket hits %s: %d damage" % [rocket.shooter[1], target.name, ROCKET_DAMAGE])
	target.rpc("damage", ROCKET_DAMAGE, "rocket", rocket.shooter, "hit by a rocket from the cart")
	rpc("explode_rocket", rocket.name, rocket.transform.origin)


func rocket_missed(rocket):
	event("miss", "%s's rocket hits nothing" % rocket.shooter[1])
	rpc("explode_rocket", rocket.name, rocket.transform.origin)


remotesync func explode_rocket(rocket_name, where):
	if not _from_server():
		return
	var rocket = rockets.get_node_or_null(rocket_name)
	if rocket != null:
		rocket.explode(where)


# ---- chat ---------------------------------------------------------------------------------

func _process(_delta):
	if role == "server":
		return
	if not chatting and Input.is_action_just_pressed("chat"):
		chatting = true
		hud.open_chat()
		if role == "client":
			Input.set_mouse_mode(Input.MOUSE_MODE_VISIBLE)
	elif chatting and Input.is_action_just_pressed("chat_send"):
		var text = hud.chat_text()
		_close_chat()
		if text != "":
			rpc_id(1, "_chat", text)
	elif chatting and Input.is_action_just_pressed("ui_cancel"):
		_close_chat()
	elif role == "client" and Input.is_action_just_pressed("ui_cancel"):
		var captured = Input.get_mouse_mode() == Input.MOUSE_MODE_CAPTURED
		Input.set_mouse_mode(Input.MOUSE_MODE_VISIBLE if captured else Input.MOUSE_MODE_CAPTURED)


func _close_chat():
	chatting = false
	hud.close_chat()
	if role == "client":
		Input.set_mouse_mode(Input.MOUSE_MODE_CAPTURED)


remote func _chat(text):
	if not get_tree().is_network_server():
		return
	var who = get_players_info(get_tree().get_rpc_sender_id(), 0)
	text = str(text).substr(0, 200)
	event("chat:" + who, "%s says: \"%s\"" % [who, text])
	rpc("chat_line", who, text)


remote func chat_line(who, text):
	if get_tree().get_rpc_sender_id() == 1:
		hud.add_chat_line("%s: %s" % [who, text])


# ---- the end of a round ---------------------------------------------------------------

# A bot has played its part; it tells the server, which ends the round after the last one.
func bot_finished(ok):
	_bot_ok = ok
	rpc_id(1, "_bot_done", ok)


remote func _bot_done(ok):
	if not get_tree().is_network_server():
		return
	var id = get_tree().get_rpc_sender_id()
	var who = get_players_info(id, 0)
	_bots_done[id] = ok
	if ok:
		event("done:" + who, "%s has played its part of the round" % who)
	else:
		event("failed:" + who, "%s could not play its part of the round" % who)
	if _expected_players > 0 and _bots_done.size() >= _expected_players:
		_end_round()


func _end_round():
	var all_ok = true
	for ok in _bots_done.values():
		all_ok = all_ok and ok
	event("round-over" if all_ok else "round-failed", "the round is over" if all_ok else "the round is over, but not every bot played its part")
	_round_over = true
	_round_ok = all_ok
	rpc("end_round")
	# The clients leave on their own; the server waits for them, not for ever.
	yield(get_tree().create_timer(END_GRACE), "timeout")
	_quit(0 if all_ok else 1)


remote func end_round():
	if get_tree().get_rpc_sender_id() != 1:
		return
	_round_over = true
	event("leave", "the server ends the round; I leave")
	_quit(0 if _bot_ok or role != "bot" else 1)


func _start_watchdog(seconds):
	if seconds <= 0.0:
		return
	var timer = Timer.new()
	timer.one_shot = true
	timer.wait_time = seconds
	timer.pause_mode = Node.PAUSE_MODE_PROCESS
	add_child(timer)
	timer.connect("timeout", self, "_on_watchdog", [seconds])
	timer.start()


func _on_watchdog(seconds):
	event("watchdog", "still running after %d s: the watchdog stops this process" % int(seconds))
	_quit(2)


func _quit(code):
	if _quitting:
		return
	_quitting = true
	event_log.close()
	get_tree().quit(code)
