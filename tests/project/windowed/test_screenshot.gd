# What the player's camera sees, saved as a PNG for a person to look at: the camera in a
# character's head (first person), another character four metres ahead on a floor, under a sky.
# The file goes to $SCREENSHOT_DIR (tests/run_windowed_tests.sh: build/screenshots/, which git
# ignores) and its path is printed.
extends "res://windowed/lib/windowed_case.gd"

const FILE_NAME := "first_person_view.png"
const SKY := Color(0.45, 0.65, 0.9)
const GROUND := Color(0.3, 0.55, 0.25)
const BODY := Color(0.8, 0.15, 0.1)
# The most frames to wait for the scene to be drawn.
const MAX_DRAW_FRAMES := 30


func test_the_camera_view_is_saved_as_a_png():
	var world := new_world()
	_light_and_sky(world)
	new_floor(world, 40.0, GROUND)
	var player: Spatial = instance_scene(CHARACTER)
	var other: Spatial = instance_scene(CHARACTER)
	other.translation = Vector3(0, 0, -4)
	other.rotation_degrees = Vector3(0, 180, 0)
	_give_a_body(other)
	other.get_node("Nametag").text = "player_2"
	world.cam.attach(player, "FIRSTPERSON", "./Neck/Head")

	# Drawn once the camera hangs in the head and a frame has gone to the screen since.
	var drawn := 0
	for _frame in MAX_DRAW_FRAMES:
		yield(VisualServer, "frame_post_draw")
		if world.cam.get_parent() == head_of(player):
			drawn += 1
			if drawn == 2:
				break
	if not expect_true(drawn == 2, "the view drawn twice with the camera in the head within %d frames" % MAX_DRAW_FRAMES):
		return
	expect_true(world.cam.is_current(), "the PlayerCam is the current camera")

	var image: Image = tree.root.get_texture().get_data()
	image.flip_y()  # the viewport's texture comes bottom row first
	expect_eq(image.get_size(), tree.root.size, "the image's size")
	var path := _screenshot_path()
	expect_eq(image.save_png(path), OK, "saving %s" % path)
	print("screenshot: " + path)

	# A coarse look at what it shows: sky above, the other character ahead, the floor below.
	image.lock()
	var w := image.get_width()
	var h := image.get_height()
	for probe in [["the top middle", Vector2(w / 2, h / 20), SKY], ["the middle", Vector2(w / 2, h / 2), BODY], ["the bottom middle", Vector2(w / 2, h - h / 20), GROUND]]:
		var got: Color = image.get_pixelv(probe[1])
		expect_eq(_nearest(got), probe[2], "%s of the view (pixel %s: %s)" % [probe[0], probe[1], got])
	image.unlock()


func _light_and_sky(world: Spatial) -> void:
	var environment := Environment.new()
	environment.background_mode = Environment.BG_COLOR
	environment.background_color = SKY
	environment.ambient_light_color = Color(0.5, 0.5, 0.5)
	var world_environment := WorldEnvironment.new()
	world_environment.environment = environment
	world.add_child(world_environment)
	var sun := DirectionalLight.new()
	sun.rotation_degrees = Vector3(-50, 30, 0)
	world.add_child(sun)


# The character fixture is only shapes; this draws its capsule.
func _give_a_body(character: Spatial) -> void:
	var shape: CollisionShape = character.get_node("CollisionShape")
	var mesh := MeshInstance.new()
	mesh.mesh = CapsuleMesh.new()
	mesh.mesh.radius = shape.shape.radius
	mesh.mesh.mid_height = shape.shape.height
	var material := SpatialMaterial.new()
	material.albedo_color = BODY
	mesh.material_override = material
	mesh.transform = shape.transform
	character.add_child(mesh)


# Which of the scene's three colours `color` is closest to.
static func _nearest(color: Color) -> Color:
	var best := SKY
	for candidate in [SKY, GROUND, BODY]:
		if _distance(color, candidate) < _distance(color, best):
			best = candidate
	return best


static func _distance(a: Color, b: Color) -> float:
	return Vector3(a.r - b.r, a.g - b.g, a.b - b.b).length()


func _screenshot_path() -> String:
	var folder := OS.get_environment("SCREENSHOT_DIR")
	if folder == "":
		folder = ProjectSettings.globalize_path("res://").plus_file("../../build/screenshots").simplify_path()
	Directory.new().make_dir_recursive(folder)
	return folder.plus_file(FILE_NAME)
