# A rocket from the cart. It homes in on its target on every peer, for the eye; the
# server alone decides that it hits (and sends the damage) or that it misses.
extends Spatial

const SPEED = 16.0
const HIT_DISTANCE = 0.9
const LIFETIME = 4.0
const BLAST_TIME = 0.5

var world
var target_name = ""
var shooter = []        # [peer id, name] of the driver, for the damage call
var _age = 0.0
var _blast_age = -1.0


func _physics_process(delta):
	if _blast_age >= 0.0:
		_blast_age += delta
		$Blast.scale = Vector3.ONE * (0.3 + 2.5 * _blast_age / BLAST_TIME)
		if _blast_age > BLAST_TIME:
			queue_free()
		return
	_age += delta
	var target = world.characters.get_node_or_null(target_name) if target_name != "" else null
	var aim = translation - transform.basis.z * 10.0
	if target != null:
		aim = target.global_transform.origin
	var to_aim = aim - translation
	if get_tree().is_network_server():
		if target != null and to_aim.length() < HIT_DISTANCE:
			world.rocket_hit(self, target)
			return
		if _age > LIFETIME:
			world.rocket_missed(self)
			return
	elif _age > LIFETIME + 2.0:
		queue_free()  # the server's word never came
		return
	if to_aim.length() > 0.05:
		if to_aim.normalized().cross(Vector3.UP).length() > 0.01:
			look_at(aim, Vector3.UP)
		translation += to_aim.normalized() * min(SPEED * delta, to_aim.length())


func explode(where):
	if _blast_age >= 0.0:
		return
	translation = where
	$Body.visible = false
	$Glow.light_energy = 6.0
	$Blast.visible = true
	_blast_age = 0.0
