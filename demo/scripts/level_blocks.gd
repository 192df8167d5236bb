tool
# The static geometry of the level, built from the tables below when the level
# loads (in the editor too). A block is a box between two corners; a wedge fills the
# same box below a slope that rises from its +Z side to its -Z side.
#
# The layout, seen from above (x to the right, -z ahead of the spawn points):
#   ahead left, the tower with the ladder on its front; behind the tower the pit,
#   a shaft down past the drowning depth (y = -30) with the ferry across its far end;
#   in the middle the steep slope (55 degrees, too steep to stand on); ahead right
#   the cart and, past it, the pool with a ramp out at its far end.
extends Spatial

const FLOOR = Color(0.42, 0.44, 0.46)
const STONE = Color(0.45, 0.42, 0.4)
const TOWER = Color(0.55, 0.4, 0.28)
const SHAFT = Color(0.16, 0.15, 0.17)
const GRASS = Color(0.36, 0.58, 0.3)
const TILE = Color(0.75, 0.85, 0.9)

const BLOCKS = [
	# name, lower corner, upper corner, colour
	["FloorFront", Vector3(-14, -1, -3), Vector3(14, 0, 10), FLOOR],
	["FloorMiddle", Vector3(-14, -1, -10), Vector3(8, 0, -3), FLOOR],
	["FloorEastOfPool", Vector3(13, -1, -16), Vector3(14, 0, -3), FLOOR],
	["FloorWestOfPit", Vector3(-14, -1, -20), Vector3(-9, 0, -10), FLOOR],
	["FloorUnderTower", Vector3(-9, -1, -12), Vector3(-3, 0, -10), FLOOR],
	["FloorBetween", Vector3(-3, -1, -20), Vector3(8, 0, -10), FLOOR],
	["FloorBeyondPool", Vector3(8, -1, -20), Vector3(14, 0, -16), FLOOR],
	["Tower", Vector3(-9, 0, -12), Vector3(-3, 4, -5), TOWER],
	["EdgeFront", Vector3(-14.5, -1, 10), Vector3(14.5, 1.2, 10.5), STONE],
	["EdgeBack", Vector3(-14.5, -1, -20.5), Vector3(14.5, 1.2, -20), STONE],
	["EdgeLeft", Vector3(-14.5, -1, -20), Vector3(-14, 1.2, 10), STONE],
	["EdgeRight", Vector3(14, -1, -20), Vector3(14.5, 1.2, 10), STONE],
	["PitWallWest", Vector3(-9.5, -45, -20.5), Vector3(-9, -1, -12), SHAFT],
	["PitWallEast", Vector3(-3, -45, -20.5), Vector3(-2.5, -1, -12), SHAFT],
	["PitWallFront", Vector3(-9, -45, -12), Vector3(-3, -1, -11.5), SHAFT],
	["PitWallBack", Vector3(-9.5, -45, -20.5), Vector3(-2.5, -1, -20), SHAFT],
	["PitBottom", Vector3(-9, -46, -20), Vector3(-3, -45, -12), SHAFT],
	["PoolBottom", Vector3(8, -3.5, -16), Vector3(13, -3, -3), TILE],
	["PoolWallWest", Vector3(7.5, -3.5, -16.5), Vector3(8, -1, -2.5), TILE],
	["PoolWallEast", Vector3(13, -3.5, -16.5), Vector3(13.5, -1, -2.5), TILE],
	["PoolWallFar", Vector3(8, -3.5, -16.5), Vector3(13, -1, -16), TILE],
	["PoolWallNear", Vector3(8, -3.5, -3), Vector3(13, -1, -2.5), TILE],
]

const WEDGES = [
	["SteepSlope", Vector3(-1, 0, -8.8), Vector3(3, 4, -6), GRASS],
	["PoolRamp", Vector3(8, -3, -16), Vector3(13, 0, -11.5), STONE],
]


func _ready():
	for old in get_children():
		old.free()
	var materials = {}
	for block in BLOCKS:
		_add(block[0], block[1], block[2], _material(materials, block[3]), false)
	for wedge in WEDGES:
		_add(wedge[0], wedge[1], wedge[2], _material(materials, wedge[3]), true)


func _material(cache, colour):
	if not cache.has(colour):
		var material = SpatialMaterial.new()
		material.albedo_color = colour
		material.roughness = 0.9
		cache[colour] = material
	return cache[colour]


func _add(name, lower, upper, material, wedge):
	var half = (upper - lower) / 2.0
	var body = StaticBody.new()
	body.name = name
	body.translation = lower + half
	var mesh_instance = MeshInstance.new()
	var shape = CollisionShape.new()
	if wedge:
		# A prism whose apex edge lies on its -X side, turned so that -X points to -Z.
		var prism = PrismMesh.new()
		prism.left_to_right = 0.0
		prism.size = Vector3(half.z * 2.0, half.y * 2.0, half.x * 2.0)
		mesh_instance.mesh = prism
		mesh_instance.rotation_degrees = Vector3(0, -90, 0)
		var convex = ConvexPolygonShape.new()
		convex.points = PoolVector3Array([
			Vector3(-half.x, -half.y, -half.z), Vector3(half.x, -half.y, -half.z),
			Vector3(-half.x, -half.y, half.z), Vector3(half.x, -half.y, half.z),
			Vector3(-half.x, half.y, -half.z), Vector3(half.x, half.y, -half.z),
		])
		shape.shape = convex
	else:
		var cube = CubeMesh.new()
		cube.size = half * 2.0
		mesh_instance.mesh = cube
		var box = BoxShape.new()
		box.extents = half
		shape.shape = box
	mesh_instance.material_override = material
	body.add_child(mesh_instance)
	body.add_child(shape)
	add_child(body)
