#!/usr/bin/env bash
# Run a test suite against the library built with AddressSanitizer and UndefinedBehaviorSanitizer
# (make asan-build), and fail on any sanitizer report whose stack runs through the library.
#
#   tests/run_sanitized.sh SUITE-COMMAND [ARGS...]
#   e.g. tests/run_sanitized.sh tests/run_engine_tests.sh
#
# The suite runs with PLAYER_CONTROLLER_LIB naming the sanitized library (the runners install
# that one) and GODOT_SANITIZER_PRELOAD naming the ASan runtime (tools/godot.sh has every
# engine it starts load it first). Every engine process writes its reports into one private
# log folder; afterwards tests/sanitizer_reports.py sorts them. A report with a frame in the
# library or in its sources fails the check "sanitizer"; the engine's own leaks and faults are
# counted and left out. Prints the suite's output, the check, and as its last line the suite's
# tally with the check added: "<N> passed, <M> failed". Exits non-zero if either failed. The
# log folder is kept when anything failed.
#
# Environment: ASAN_BUILD_DIR (default build-asan) is where the sanitized build lives. Options
# in ASAN_OPTIONS / UBSAN_OPTIONS are added after this script's own, so they win.

set -uo pipefail

SCRIPT_DIR="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")" && pwd -P)"
REPO_ROOT="$(cd -- "$SCRIPT_DIR/.." && pwd -P)"
readonly SCRIPT_DIR REPO_ROOT
# shellcheck source=suite_tally.sh
source "$SCRIPT_DIR/suite_tally.sh"
readonly BUILD="${ASAN_BUILD_DIR:-$REPO_ROOT/build-asan}"
readonly LIBRARY="$BUILD/lib/libplayer_controller.so"

fail_setup() {
    echo "run_sanitized.sh: $*" >&2
    echo "0 passed, 1 failed"
    exit 1
}

(( $# > 0 )) || fail_setup "usage: run_sanitized.sh SUITE-COMMAND [ARGS...]"
[[ -f $LIBRARY ]] || fail_setup "$LIBRARY is missing; run make asan-build first"
readelf -d "$LIBRARY" | grep -q 'NEEDED.*libasan' \
    || fail_setup "$LIBRARY is not built with AddressSanitizer (cmake -DPLAYER_CONTROLLER_SANITIZE=ON)"

# The ASan runtime of the compiler that built the library. The engine loads the library long
# after start-up, so the runtime must be loaded first of all; UBSan's is inside the library.
compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null)"
runtime="$("${compiler:-g++}" -print-file-name=libasan.so)"
[[ $runtime == /* && -e $runtime ]] || fail_setup "${compiler:-g++} knows no libasan.so (package libasan8)"
# The sources the library was built from: their files in a stack are the library's frames.
sources="$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null)"

work="$(mktemp -d "${TMPDIR:-/tmp}/sanitized.XXXXXX")"
keep_logs=0
trap '(( keep_logs )) || rm -rf -- "$work"' EXIT
mkdir "$work/logs"

# ASan: leaks are looked for at exit, but only a report through the library fails, so leaks
# alone leave the exit status alone (exitcode=0); a memory error stops the process with SIGABRT,
# which the suites see as a crash. ASan keeps its own SIGSEGV handler (the engine's would take
# over otherwise), so a crash in the library is a report with its stack too.
# UBSan: report with a stack and go on. Both write into the private folder, one file per process.
# Allocation stacks are unwound in full: ASan's fast unwinder stops at the first engine frame (the
# engine has no frame pointers), so a leak that the engine allocated for the library (a wrapper
# made through its binding callbacks, say) would not name the library. The library's frames lie
# within a few frames of such an allocation, so 12 frames are kept: the three sanitized suites
# then take about 190 s instead of 110 s with the fast unwinder (250 s with the default 30
# frames). ASAN_OPTIONS=fast_unwind_on_malloc=1 brings the fast unwinder back for a quick run.
export ASAN_OPTIONS="log_path=$work/logs/asan:detect_leaks=1:exitcode=0:abort_on_error=1:allow_user_segv_handler=0:fast_unwind_on_malloc=0:malloc_context_size=12${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="log_path=$work/logs/ubsan:print_stacktrace=1:halt_on_error=0${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export GODOT_SANITIZER_PRELOAD="$runtime"
export PLAYER_CONTROLLER_LIB="$LIBRARY"
echo "sanitizer: $LIBRARY, runtime $runtime, logs in $work/logs"

"$@" | tee "$work/suite.out"
status=${PIPESTATUS[0]}

suite_tally "$work/suite.out" "$status"

echo "--- sanitizer reports"
if python3 "$SCRIPT_DIR/sanitizer_reports.py" --root "${sources:-$REPO_ROOT}" "$work/logs"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
fi
if (( failed > 0 )); then
    keep_logs=1
    echo "sanitizer logs: $work/logs (kept)"
fi
echo "$passed passed, $failed failed"
(( failed == 0 ))
