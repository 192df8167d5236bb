# Top-level commands. `make` builds the library, `make test` runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

.PHONY: all build asan-build test unit-test engine-test engine clean api-tables demo prerequisites

all: build

# `make test` and `make demo` first check the system's prerequisites and install what is
# missing (tools/prerequisites.sh; its mode reaches `prerequisites` through `build`); a plain
# `make` only builds.
test: PREREQUISITES = test
demo: PREREQUISITES = demo
prerequisites:
	@$(if $(PREREQUISITES),tools/prerequisites.sh $(PREREQUISITES))

$(BUILD_DIR)/CMakeCache.txt: | prerequisites
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: prerequisites $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)
	@echo "built $(BUILD_DIR)/lib/libplayer_controller.so"

# The library with AddressSanitizer and UndefinedBehaviorSanitizer, for the sanitizer suites.
ASAN_BUILD_DIR ?= build-asan

$(ASAN_BUILD_DIR)/CMakeCache.txt: | prerequisites
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DPLAYER_CONTROLLER_SANITIZE=ON -DPLAYER_CONTROLLER_UNIT_TESTS=OFF

asan-build: $(ASAN_BUILD_DIR)/CMakeCache.txt
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@echo "built $(ASAN_BUILD_DIR)/lib/libplayer_controller.so"

# Every suite: C++ unit tests and the export check, then the tests inside the real engine.
test: build asan-build
	tests/run_all.sh

unit-test: build
	cd $(BUILD_DIR) && ctest --output-on-failure

engine-test: build
	tests/run_engine_tests.sh

# The demo game: with a display you play it; without one a scripted round plays headless.
demo: build
	tools/run_demo.sh

# The benchmark: N walking characters (default 200) on a headless server, with the library and
# without its script; prints the physics frame times and the library's cost per character-frame.
.PHONY: bench
bench: build
	tools/run_bench.sh $(N)

# The long check of kept nodes past the engine's 2^31st object (about 20 minutes; not in make test).
.PHONY: id-range-check
id-range-check: build
	tools/run_id_range_check.sh

# Fetches the engine for the tests when the system has none, and says which one is used.
engine:
	tools/godot.sh --which

# Rewrites the committed API-table header from ../shared/gdnative/gdnative_api.json.
api-tables: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target api-tables

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
