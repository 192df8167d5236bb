# A platform that moves at a constant velocity: a RigidBody without gravity that takes back its
# velocity in every physics step, whatever pushed or slowed it. Its get_linear_velocity (the
# RigidBody's own) is what a character standing on it reads as the speed of its floor.
extends RigidBody

export var velocity := Vector3(2, 0, 0)


func _ready():
	linear_velocity = velocity


func _integrate_forces(state: PhysicsDirectBodyState):
	state.linear_velocity = velocity
	state.angular_velocity = Vector3.ZERO
