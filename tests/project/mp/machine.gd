# A machine that a character can be given in the multiplayer tests (rig.gd's give_machine; with
# a "SteerArea" for a use ray, res://mp/machine.tscn). It notes each call that a character makes
# of it in the world's record.
extends RigidBody


func relinquish_control():
	_world().record("relinquish_control", [self])


func attack1():
	_world().record("attack1", [self])


func attack2():
	_world().record("attack2", [self])


func _world():
	return get_node("/root/MPRig").world
