# A machine that a character can steer. It notes every call that a character makes of it, in
# order, so that a test can read back what it was asked. A test can also make it hand control
# back at once: with `hands_back_to` set, relinquish_control calls that character's
# lose_machine before it returns, as a machine whose scripts decide on the spot would. With
# `removes_driver` set, relinquish_control removes that character again, as a machine whose
# scripts end their driver would.
extends RigidBody

var calls := []  # the names of the methods called, oldest first
var hands_back_to: Node = null
var removes_driver: Node = null


func relinquish_control():
	calls.append("relinquish_control")
	if hands_back_to != null:
		hands_back_to.lose_machine()
	if removes_driver != null:
		removes_driver.remove_dead_character()


func attack1():
	calls.append("attack1")


func attack2():
	calls.append("attack2")
