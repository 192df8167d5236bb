# The ferry across the far end of the pit: a kinematic rigid body that goes there and
# back along `travel`. Its place follows the wall clock, so every peer of the game
# sees it at the same spot. The engine works out its velocity from the moves, which
# carries whoever stands on it, and get_linear_velocity reports it; the character's
# "Feet" ray reads that to walk relative to the ferry.
extends RigidBody

export var travel = Vector3(-3.5, 0, 0)
export var period = 8.0

var _start


func _ready():
	mode = MODE_KINEMATIC
	_start = global_transform.origin
	global_transform.origin = _place()


func _physics_process(_delta):
	global_transform.origin = _place()


func _place():
	var phase = fmod(OS.get_system_time_msecs() / 1000.0, period) / period
	return _start + travel * (1.0 - abs(2.0 * phase - 1.0))
