# A stand-in, on the other peer of an in-process connection (character_rig.gd's `join`), for a
# node of this peer: it takes the remote calls that the node sends there and notes each, in
# arrival order, in the shared `calls` list as [node name, method, arguments].
extends Node

var calls: Array


remote func set_phys_transform(trfrm, lvel):
	calls.append([name, "set_phys_transform", [trfrm, lvel]])


remotesync func damage(dmg_amt, _type, shooter, extra):
	calls.append([name, "damage", [dmg_amt, _type, shooter, extra]])


remote func _call_on_server(request_name, payload):
	calls.append([name, "_call_on_server", [request_name, payload]])
