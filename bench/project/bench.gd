# Plays N walking characters on this server and prints the physics frame time with the
# library and with the same character scene without its script, in interleaved rounds.
# tools/run_bench.sh starts it with --fixed-fps, so frames run back to back, each one
# physics step of 1/60 s. A measurement, not a test: it asserts no time.
#
# What is timed: from the end of one frame's idle step (IdleEnd, the last _process of the
# tree) to the start of the next one's ("idle_frame", emitted before any _process). That
# window is the frame's physics iteration: the tree's physics step with every _physics_process,
# then the physics server's step, which hands each body its state through _integrate_forces
# and simulates; it also takes the few engine steps between two frames, the same in both
# variants, so the difference of the variants is the script's physics work. The
# engine's own TIME_PHYSICS_PROCESS monitor is no per-frame figure (it keeps the largest
# step of each real second), so the window is taken here with OS.get_ticks_usec.
# The whole frame (from one "idle_frame" to the next) adds the characters' _process, which
# reads their input; it is printed as a second figure.
extends Node

const CHARACTER := preload("res://scenes/character.tscn")
const SPACING := 2.0         # metres between grid neighbours: no one walks into another
const SPAWN_HEIGHT := 0.95   # the capsule's centre, just above the floor (its half height is 0.9)
const WALK_SPEED := 5.0      # the character's default walk_speed, for the floor's length
const VARIANTS := ["library", "no script"]

var n := 200
var rounds := 7
var warmup := 60
var frames := 240

# samples[variant][round]: the timed windows of that round's sampled frames, in microseconds.
var physics_samples := {}
var frame_samples := {}
# sanity[variant][round]: {"on_floor": int, "walking": int}
var sanity := {}

onready var idle_end: Node = $IdleEnd
onready var characters: Spatial = get_node("../Characters")
onready var floor_shape: CollisionShape = get_node("../Floor/CollisionShape")


func _ready():
	if not _read_settings() or not _serve():
		get_tree().quit(2)
		return
	for variant in VARIANTS:
		physics_samples[variant] = []
		frame_samples[variant] = []
		sanity[variant] = []
	_size_floor()
	call_deferred("_run")


# The settings come from the environment (tools/run_bench.sh passes them on).
func _read_settings() -> bool:
	var names := {"BENCH_N": "n", "BENCH_ROUNDS": "rounds", "BENCH_WARMUP": "warmup", "BENCH_FRAMES": "frames"}
	for env in names:
		var text := OS.get_environment(env)
		if text == "":
			continue
		if not text.is_valid_integer() or int(text) < 1:
			push_error("bench: %s must be a whole number of at least 1, got \"%s\"" % [env, text])
			return false
		set(names[env], int(text))
	return true


# Makes this process a game server without clients: its network id is 1, the default network
# master of every node, so every character simulates itself. Without a network peer the engine
# answers no id (and an error line) on each is_network_master, and nobody would walk.
func _serve() -> bool:
	randomize()
	var server := NetworkedMultiplayerENet.new()
	server.set_bind_ip("127.0.0.1")
	for _attempt in range(50):
		if server.create_server(20000 + randi() % 40000, 1) == OK:
			get_tree().network_peer = server
			return true
	push_error("bench: found no free loopback port for the server")
	return false


# The floor holds the grid and the way its characters walk forward (-Z) over a round.
func _size_floor():
	var side := _grid_side() * SPACING
	var walk := WALK_SPEED * float(warmup + frames) / float(Engine.iterations_per_second)
	var box := BoxShape.new()
	box.extents = Vector3(side / 2.0 + 10.0, 0.5, side / 2.0 + walk + 10.0)
	floor_shape.shape = box
	floor_shape.get_parent().translation = Vector3(0.0, -0.5, -walk / 2.0)


func _grid_side() -> int:
	return int(ceil(sqrt(float(n))))


func _run():
	print("player_controller benchmark: %d characters walking on one server, %d rounds, %d warm-up + %d sampled frames per variant and round, %d physics frames a second"
			% [n, rounds, warmup, frames, Engine.iterations_per_second])
	Input.action_press("move_forward")
	print("")
	print("physics frame time, median of each round (ms)")
	print("%-7s %10s %10s %11s   %s" % ["round", "library", "no script", "difference", "on the floor (library walking / no script)"])
	for r in range(rounds):
		for variant in VARIANTS:
			yield(_play_round(variant), "completed")
		var lib: float = _median(physics_samples["library"][r]) / 1000.0
		var plain: float = _median(physics_samples["no script"][r]) / 1000.0
		print("%-7d %10.3f %10.3f %11.3f   %d/%d / %d/%d" % [r + 1, lib, plain, lib - plain,
				sanity["library"][r]["walking"], n, sanity["no script"][r]["on_floor"], n])
	Input.action_release("move_forward")
	_print_summary()
	get_tree().quit(0)


# One variant for one round: spawn the grid, warm up, sample, check the floor, free it.
func _play_round(variant: String):
	var spawned := _spawn(variant == "library")
	for _i in range(warmup):
		yield(get_tree(), "idle_frame")
	var start_z := []
	for c in spawned:
		start_z.append(c.global_transform.origin.z)
	var physics := []
	var frame := []
	var frame_start := OS.get_ticks_usec()
	for _i in range(frames):
		yield(get_tree(), "idle_frame")
		var now := OS.get_ticks_usec()
		physics.append(now - idle_end.ticks)
		frame.append(now - frame_start)
		frame_start = now
	physics_samples[variant].append(physics)
	frame_samples[variant].append(frame)
	sanity[variant].append(_count_on_floor(spawned, start_z))
	for c in spawned:
		c.queue_free()
	yield(get_tree(), "idle_frame")
	yield(get_tree(), "idle_frame")


func _spawn(with_script: bool) -> Array:
	var side := _grid_side()
	var spawned := []
	for i in range(n):
		var c: RigidBody = CHARACTER.instance()
		c.name = "Char%d" % i
		if with_script:
			c.is_player = true  # reads the input actions, so it walks while move_forward is held
		else:
			c.set_script(null)
		var offset := (side - 1) * SPACING / 2.0
		c.translation = Vector3((i % side) * SPACING - offset, SPAWN_HEIGHT, (i / side) * SPACING - offset)
		characters.add_child(c)
		spawned.append(c)
	return spawned


# On the floor: the feet touch it. Walking (the library's characters): on the floor and
# covered at least half the walking speed's distance over the sampled frames.
func _count_on_floor(spawned: Array, start_z: Array) -> Dictionary:
	var min_distance := 0.5 * WALK_SPEED * float(frames) / float(Engine.iterations_per_second)
	var on_floor := 0
	var walking := 0
	for i in range(spawned.size()):
		var c: RigidBody = spawned[i]
		if not c.get_node("Feet").is_colliding() or c.global_transform.origin.y < 0.0:
			continue
		on_floor += 1
		if start_z[i] - c.global_transform.origin.z >= min_distance:
			walking += 1
	return {"on_floor": on_floor, "walking": walking}


func _print_summary():
	var lib := _median(_all(physics_samples["library"]))
	var plain := _median(_all(physics_samples["no script"]))
	var lib_frame := _median(_all(frame_samples["library"]))
	var plain_frame := _median(_all(frame_samples["no script"]))
	print("")
	print("median of all sampled frames: library %.3f ms, no script %.3f ms, difference %.3f ms"
			% [lib / 1000.0, plain / 1000.0, (lib - plain) / 1000.0])
	print("library cost per character-frame (physics): %.2f us" % ((lib - plain) / n))
	print("whole frame (adds the characters' _process): library %.3f ms, no script %.3f ms, %.2f us per character-frame"
			% [lib_frame / 1000.0, plain_frame / 1000.0, (lib_frame - plain_frame) / n])
	var walking := 0
	var on_floor := 0
	for r in range(rounds):
		walking += sanity["library"][r]["walking"]
		on_floor += sanity["no script"][r]["on_floor"]
	print("sanity: %d of %d library characters walked on the floor to the end of their round, %d of %d without the script stayed on it"
			% [walking, n * rounds, on_floor, n * rounds])


func _all(per_round: Array) -> Array:
	var out := []
	for samples in per_round:
		out += samples
	return out


func _median(values: Array) -> float:
	var sorted := values.duplicate()
	sorted.sort()
	var k := sorted.size()
	if k == 0:
		return 0.0
	if k % 2 == 1:
		return float(sorted[k / 2])
	return (sorted[k / 2 - 1] + sorted[k / 2]) / 2.0
