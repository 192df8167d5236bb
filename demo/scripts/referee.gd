# The server's eye on the game. It watches every character through the server's own
# copy, which the state updates from the character's owner move, and tells what the
# players do: who walks, climbs the ladder, falls into the pit and drowns, swims.
# Each of those is told once per character.
extends Node

const WALK_DISTANCE = 2.0
const SWIM_DISTANCE = 2.0
const ON_ROUTE = 0.25
const DROWNING_DEPTH = -30.0

var world
var _watch = {}         # character name -> what has been told of it, and where it was
var _pool_centre = Vector3()
var _pool_extents = Vector3()


func _ready():
	var pool = world.level.get_node("Pool")
	pool.connect("swimmer_entered", self, "_on_swimmer_entered")
	pool.connect("swimmer_left", self, "_on_swimmer_left")
	_pool_centre = pool.global_transform.origin
	_pool_extents = pool.get_node("CollisionShape").shape.extents


func _physics_process(_delta):
	for c in world.characters.get_children():
		check(c)


# Tell what is new about one character. The world calls this too right before it
# removes a character, as the last state update can arrive with the death report.
func check(c):
	if c.get_network_master() == 1:
		return  # nobody plays it (yet)
	var ladder = world.level.get_node("Ladder")
	var bottom = ladder.get_node("BOTTOM").global_transform.origin
	var top = ladder.get_node("TOP").global_transform.origin
	var w = _watched(c)
	var at = c.global_transform.origin
	var who = world.get_players_info(c.get_network_master(), 0)
	var on_route = Vector2(at.x - bottom.x, at.z - bottom.z).length() < ON_ROUTE
	if not w.has("walks") and at.y > 0.5 and at.y < 1.5 and _flat_distance(at, w["start"]) > WALK_DISTANCE:
		_tell(w, "walks", who, "%s walks: %.1f m from where it started" % [c.name, _flat_distance(at, w["start"])])
	if on_route and at.y > bottom.y + 0.5 and at.y < top.y:
		_tell(w, "climbs", who, "%s climbs the ladder (at %.1f m)" % [c.name, at.y])
	if on_route and at.y > top.y - 0.15:
		_tell(w, "ladder-top", who, "%s is at the top of the ladder" % c.name)
	if w.has("ladder-top") and at.y > 4.5 and at.y < 5.5 and at.z < -5.4:
		_tell(w, "deck", who, "%s is off the ladder and on the deck of the tower" % c.name)
	if at.y < -2.0 and at.x > -9.0 and at.x < -3.0 and at.z < -12.0:
		_tell(w, "pit", who, "%s falls into the pit" % c.name)
	if at.y < DROWNING_DEPTH:
		_tell(w, "drowns", who, "%s is below y = %d and drowns" % [c.name, int(DROWNING_DEPTH)])
	# Swimming: moving about with the body's centre under the surface.
	if w.get("in_water", false) and at.y < _pool_centre.y + _pool_extents.y - 0.3 and not w.has("under_at"):
		w["under_at"] = at
	if w.get("in_water", false) and w.has("under_at") and _flat_distance(at, w["under_at"]) > SWIM_DISTANCE:
		_tell(w, "swims", who, "%s swims across the pool" % c.name)
	if w.has("swims") and not w.get("in_water", false) and at.y > 0.5 and not _over_pool(at):
		_tell(w, "out", who, "%s climbs out of the pool over the ramp" % c.name)


func _watched(c):
	if not _watch.has(c.name):
		_watch[c.name] = {"start": c.global_transform.origin}
	return _watch[c.name]


func _tell(w, what, who, text):
	if not w.has(what):
		w[what] = true
		world.event("%s:%s" % [what, who], text)


func _flat_distance(a, b):
	return Vector2(a.x - b.x, a.z - b.z).length()


func _over_pool(at):
	return abs(at.x - _pool_centre.x) < _pool_extents.x + 0.3 and abs(at.z - _pool_centre.z) < _pool_extents.z + 0.3


func _on_swimmer_entered(body):
	if body.get_parent() != world.characters or body.get_network_master() == 1:
		return
	var w = _watched(body)
	w["in_water"] = true
	_tell(w, "water", world.get_players_info(body.get_network_master(), 0), "%s is in the water" % body.name)


func _on_swimmer_left(body):
	if _watch.has(body.name):
		_watch[body.name]["in_water"] = false
