# The rocket cart, a machine that a character drives once the server grants it.
# The character's copy on the driver's peer calls attack1 (fire a rocket), attack2
# (the horn, which flashes the lamp) and relinquish_control (get out) by name; the
# cart asks the server, which acts for every peer.
extends RigidBody

const LAMP_TIME = 1.2

var driver_name = ""    # the character that drives the cart, the same on every peer
var driver_peer = 0

onready var world = get_node("/root/GAMEWORLD")
onready var lamp = $Lamp
onready var bulb_material = $Bulb.get_surface_material(0)


func _ready():
	bulb_material.emission_enabled = false


func take_driver(char_name, peer_id):
	driver_name = char_name
	driver_peer = peer_id


func drop_driver():
	driver_name = ""
	driver_peer = 0


func muzzle_transform():
	return $Muzzle.global_transform


func attack1():
	_ask_server("fire")


func attack2():
	_ask_server("horn")


func relinquish_control():
	_ask_server("release")


func _ask_server(action):
	if get_tree().is_network_server():
		_act(action, 0)
	else:
		rpc_id(1, "_driver_asks", action)


remote func _driver_asks(action):
	if get_tree().is_network_server():
		_act(str(action), get_tree().get_rpc_sender_id())


func _act(action, sender):
	if driver_name == "" or (sender != 0 and sender != driver_peer):
		world.event("refused", "peer %d may not %s with the %s: it does not drive it" % [sender, action, name])
		return
	match action:
		"fire":
			world.launch_rocket(self)
		"horn":
			world.event("horn:" + world.get_players_info(driver_peer, 0), "%s sounds the %s's horn: HONK, its lamp flashes" % [driver_name, name])
			rpc("_honk")
		"release":
			world.release_machine(self)


remotesync func _honk():
	var sender = get_tree().get_rpc_sender_id()
	if sender != 0 and sender != 1:
		return
	lamp.visible = true
	bulb_material.emission_enabled = true
	yield(get_tree().create_timer(LAMP_TIME), "timeout")
	lamp.visible = false
	bulb_material.emission_enabled = false
