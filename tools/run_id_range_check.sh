#!/usr/bin/env bash
# The long check of kept nodes past the engine's 2^31st object (tests/project/long/): one engine
# process makes about 2^31 objects first, which takes about half an hour, so make test leaves it
# out. Prints the case as tests/run_engine_tests.sh does and exits non-zero if it failed.
#
#   tools/run_id_range_check.sh      (or make id-range-check; build the library first)
#
# The engine runs a copy of the library, so that builds meanwhile do not touch the loaded one.

set -euo pipefail

REPO_ROOT="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/.." && pwd -P)"
readonly REPO_ROOT
library="${PLAYER_CONTROLLER_LIB:-$REPO_ROOT/build/lib/libplayer_controller.so}"
work="$(mktemp -d "${TMPDIR:-/tmp}/id-range-check.XXXXXX")"
trap 'rm -rf -- "$work"' EXIT
cp -- "$library" "$work/libplayer_controller.so"

PLAYER_CONTROLLER_LIB="$work/libplayer_controller.so" ENGINE_TEST_DIR="res://long" \
    ENGINE_TEST_TIMEOUT="${ENGINE_TEST_TIMEOUT:-5400}" "$REPO_ROOT/tests/run_engine_tests.sh"
