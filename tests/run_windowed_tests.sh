#!/usr/bin/env bash
# Run the windowed engine tests: the cases of tests/project/windowed/test_*.gd, which need what
# the headless engine lacks (a captured mouse, a renderer), in the windowed engine on an X
# server of their own.
#
#   tests/run_windowed_tests.sh      (from any folder; build the library first; needs Xvfb)
#
# Starts Xvfb on a display number that it picks itself (-displayfd: the first one that no other
# server holds), runs tests/run_engine_tests.sh there with the windowed engine, and stops the
# server again. Its output and exit status are those of run_engine_tests.sh, so the last line is
# "<N> passed, <M> failed". Screenshots go to build/screenshots/ (or $SCREENSHOT_DIR).

set -euo pipefail

SCRIPT_DIR="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")" && pwd -P)"
REPO_ROOT="$(cd -- "$SCRIPT_DIR/.." && pwd -P)"
readonly SCRIPT_DIR REPO_ROOT
# The longest wait for the X server to take connections.
readonly XVFB_START_SECONDS=30

if ! command -v Xvfb >/dev/null; then
    # Not a skip: without an X server the mouse look goes untested, and that must fail.
    echo "run_windowed_tests.sh: error: Xvfb is missing (Debian package xvfb), so the windowed cases (the mouse look) cannot run; tools/prerequisites.sh installs it where it may, or: sudo apt-get install xvfb" >&2
    echo "0 passed, 1 failed"
    exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/windowed-tests.XXXXXX")"
xvfb_pid=""
stop_xvfb() {
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
    rm -rf -- "$work"
}
trap stop_xvfb EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb writes the display number to the pipe once it takes connections; if it fails to start,
# the pipe closes empty.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t "$XVFB_START_SECONDS" display <"$work/display" || true
if [[ ! $display =~ ^[0-9]+$ ]]; then
    echo "run_windowed_tests.sh: Xvfb did not start within $XVFB_START_SECONDS s; its output:" >&2
    cat -- "$work/xvfb.log" >&2 || true
    echo "0 passed, 1 failed"
    exit 1
fi
echo "X server: Xvfb on display :$display"

export SCREENSHOT_DIR="${SCREENSHOT_DIR:-$REPO_ROOT/build/screenshots}"
status=0
DISPLAY=":$display" ENGINE_TEST_DIR=res://windowed ENGINE_TEST_WINDOWED=1 \
    "$SCRIPT_DIR/run_engine_tests.sh" || status=$?
exit "$status"
