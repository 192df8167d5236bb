#!/usr/bin/env bash
# Run the multiplayer tests: a server and two clients, each a separate headless engine process
# on 127.0.0.1, driven by tests/mp_driver.py through the cases of tests/project/mp/test_*.py.
#
#   tests/run_mp_tests.sh [WORD ...]    (from any folder; build the library first)
#
# WORDs pick the cases whose "file::name" contains one of them. Prints each case as "ok <case>"
# or "FAIL <case>" with its failed checks, and as its last line "<N> passed, <M> failed". Exits
# non-zero if any case failed or the run did not finish.
#
# Environment: MP_TEST_TIMEOUT (seconds, default 900) bounds the run; the driver kills the
# engine processes it started when it is reached, and this script stops the driver a little later.
# PLAYER_CONTROLLER_LIB names another library to test (default build/lib/libplayer_controller.so).

set -euo pipefail

SCRIPT_DIR="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")" && pwd -P)"
REPO_ROOT="$(cd -- "$SCRIPT_DIR/.." && pwd -P)"
readonly SCRIPT_DIR REPO_ROOT
readonly LIBRARY="${PLAYER_CONTROLLER_LIB:-$REPO_ROOT/build/lib/libplayer_controller.so}"
export MP_TEST_TIMEOUT="${MP_TEST_TIMEOUT:-900}"

if [[ ! -f $LIBRARY ]]; then
    echo "run_mp_tests.sh: $LIBRARY is missing; build the library first:" >&2
    echo "    cmake -S . -B build && cmake --build build -j8" >&2
    echo "0 passed, 1 failed"
    exit 1
fi
# The engines run a private copy of the test project with the addon installed into it: a build
# or another test run that rewrites the addon meanwhile cannot change the code they run.
work="$(mktemp -d "${TMPDIR:-/tmp}/mp-tests.XXXXXX")"
trap 'rm -rf -- "$work"' EXIT
cp -R -- "$REPO_ROOT/tests/project" "$work/project"
"$REPO_ROOT/tools/install_addon.sh" "$work/project"

# Fetch the engine now if it is not there yet, so that its download is not part of the run.
"$REPO_ROOT/tools/godot.sh" --which >&2

status=0
PYTHONDONTWRITEBYTECODE=1 timeout --kill-after=10 "$(( MP_TEST_TIMEOUT + 60 ))" \
    python3 "$SCRIPT_DIR/mp_driver.py" --project "$work/project" "$@" || status=$?
if (( status == 124 || status == 137 )); then
    echo "run_mp_tests.sh: the driver did not finish within $(( MP_TEST_TIMEOUT + 60 )) s"
    echo "0 passed, 1 failed"
fi
exit "$status"
