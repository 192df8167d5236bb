#!/usr/bin/env bash
# Run the engine tests: the library loaded into the headless engine, every case of
# tests/project/tests/test_*.gd run by tests/project/runner.gd.
#
#   tests/run_engine_tests.sh        (from any folder; build the library first)
#
# Prints each case as "ok <id>" or "FAIL <id>" with its failed checks, and as its last line
# "<N> passed, <M> failed". Exits non-zero if any case failed or the engine did not finish.
#
# Engine error lines: the runner writes markers around each case on stderr, where the
# engine writes its "ERROR: " and "SCRIPT ERROR: " lines too (stderr is unbuffered and only
# the main thread writes, so the order is the order of events). After the run this script
# gives each case the error lines between its markers: each text the case expects must
# appear in one of them, and any other error line fails the case. An error line outside every
# case (start-up, exit) fails the run as the case "(outside any case)".
#
# Environment: ENGINE_TEST_TIMEOUT (seconds, default 300) bounds the whole engine run.
# ENGINE_TEST_DIR (a res:// folder, default res://tests) picks another folder of test scripts;
# ENGINE_TEST_ONLY (a case id, "<script>::<case>") runs that case alone, ENGINE_TEST_ROW (K)
# only the row K of its table (see runner.gd); ENGINE_TEST_WINDOWED=1 runs them in the
# windowed engine on $DISPLAY (GLES2, no audio); tests/run_windowed_tests.sh sets that and
# ENGINE_TEST_DIR and brings its own X server.
# PLAYER_CONTROLLER_LIB names another library to test (default build/lib/libplayer_controller.so);
# the engine then runs a private copy of tests/project, so that the addon installed there in
# place stays the normal build's for a run at the same time (tests/run_sanitized.sh sets it).

set -euo pipefail

SCRIPT_DIR="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")" && pwd -P)"
REPO_ROOT="$(cd -- "$SCRIPT_DIR/.." && pwd -P)"
readonly SCRIPT_DIR REPO_ROOT
readonly DEFAULT_LIBRARY="$REPO_ROOT/build/lib/libplayer_controller.so"
readonly LIBRARY="${PLAYER_CONTROLLER_LIB:-$DEFAULT_LIBRARY}"
readonly TIMEOUT_SECONDS="${ENGINE_TEST_TIMEOUT:-300}"
readonly TEST_DIR="${ENGINE_TEST_DIR:-res://tests}"

# The headless run of res://tests passes none of these.
godot_opts=()
engine_args=()
user_args=()
if [[ ${ENGINE_TEST_WINDOWED:-0} == 1 ]]; then
    godot_opts=(--windowed)
    engine_args=(--video-driver GLES2 --audio-driver Dummy)
fi
if [[ -n ${ENGINE_TEST_DIR:-} ]]; then
    user_args+=(--tests-dir "$TEST_DIR")
fi
if [[ -n ${ENGINE_TEST_ONLY:-} ]]; then
    user_args+=(--only "$ENGINE_TEST_ONLY")
fi
if [[ -n ${ENGINE_TEST_ROW:-} ]]; then
    user_args+=(--row "$ENGINE_TEST_ROW")
fi
if (( ${#user_args[@]} )); then
    user_args=(-- "${user_args[@]}")
fi

if [[ ! -f $LIBRARY ]]; then
    echo "run_engine_tests.sh: $LIBRARY is missing; build the library first:" >&2
    echo "    cmake -S . -B build && cmake --build build -j8" >&2
    echo "0 passed, 1 failed"
    exit 1
fi
PROJECT_DIR="$REPO_ROOT/tests/project"
private_project=""
if [[ ! $LIBRARY -ef $DEFAULT_LIBRARY ]]; then
    private_project="$(mktemp -d "${TMPDIR:-/tmp}/engine-tests.XXXXXX")"
    cp -R -- "$PROJECT_DIR" "$private_project/project"
    PROJECT_DIR="$private_project/project"
fi
readonly PROJECT_DIR
"$REPO_ROOT/tools/install_addon.sh" "$PROJECT_DIR"

log="$(mktemp "${TMPDIR:-/tmp}/engine-tests.XXXXXX.log")"
keep_log=0
trap '(( keep_log )) || rm -f -- "$log"; [[ -z $private_project ]] || rm -rf -- "$private_project"' EXIT
echo "engine output: $log (kept if the run fails)"

# Both streams into one file: the markers and the error lines share stderr, and the project
# flushes stdout at every print, so the test's own prints land in order as well.
# --fixed-fps: every frame is one physics step of 1/60 s, run at once rather than in real
# time, so a wait of N frames means the same simulated time on every machine.
status=0
started=$SECONDS
timeout --kill-after=10 "$TIMEOUT_SECONDS" \
    "$REPO_ROOT/tools/godot.sh" "${godot_opts[@]}" --path "$PROJECT_DIR" --fixed-fps 60 "${engine_args[@]}" \
    -s res://runner.gd "${user_args[@]}" >"$log" 2>&1 || status=$?

timed_out=0
if (( status == 124 || (status == 137 && SECONDS - started >= TIMEOUT_SECONDS) )); then
    timed_out=1
fi
if (( status != 0 )) || ! grep -qx '@@DONE' "$log"; then
    echo "--- the last lines of the engine's output ---"
    tail -n 30 -- "$log"
    echo "---"
fi

set +e
awk -v status="$status" -v timed_out="$timed_out" -v timeout_s="$TIMEOUT_SECONDS" -v test_dir="$TEST_DIR" '
    function add(list, item) { return list == "" ? item : list SUBSEP item }
    # The headless engine draws with a dummy renderer, which reports errors whenever a Label3D
    # is freed: "VisualServer attempted to free a NULL RID", then pairs of a failed RID look-up
    # (core/rid.h) and a failed dummy mesh query (drivers/dummy/rasterizer_dummy.h). Those
    # say nothing about the library and are left out; a RID look-up is left out only together
    # with the dummy renderer line that follows it.
    function is_renderer_noise(line) {
        return line ~ /\(at: [a-z_]+ \(\.\/drivers\/dummy\/rasterizer_dummy\.h:[0-9]+\)\)$/ ||
               line ~ /^ERROR: VisualServer attempted to free a NULL RID\. \(at: free \(servers\/visual\/visual_server_raster\.cpp:[0-9]+\)\)$/
    }
    function is_rid_lookup(line) { return line ~ /^ERROR: Condition "!id_map\.has\(p_rid\.get_data\(\)\)" is true\. Returned: nullptr \(at: getornull \(\.\/core\/rid\.h:[0-9]+\)\)$/ }
    function store_error(id, line) {
        if (id != "") errors[id] = add(errors[id], line)
        else outside = add(outside, line)
    }
    function flush_held() { if (held != "") store_error(held_case, held); held = "" }
    function keep_error(line) {
        pending = ""
        if (is_renderer_noise(line)) {
            ignored++
            if (held != "" && held_case == pending_case) { ignored++; held = "" }
            return
        }
        flush_held()
        if (is_rid_lookup(line)) { held = line; held_case = pending_case; return }
        store_error(pending_case, line)
    }
    BEGIN { FS = "\t"; current = ""; n = 0; done = 0; crash_line = ""; pending = ""; held = ""; ignored = 0 }

    # An error line is kept with the "at:" line that follows it.
    pending != "" {
        if ($0 ~ /^ +at: /) {
            where = $0; sub(/^ +/, "", where)
            keep_error(pending " (" where ")")
            next
        }
        keep_error(pending)
    }

    /^@@(CASE|LOAD)_START\t/ {
        if (current != "") fails[current] = add(fails[current], current ": the case: expected its end marker, got the start of " $2)
        current = $2
        if ($1 == "@@LOAD_START") quiet[current] = 1
        if (!(current in seen)) { seen[current] = 1; order[++n] = current }
        next
    }
    /^@@CASE_END\t/     { flush_held(); current = ""; next }
    /^@@EXPECT_ERROR\t/ { expects[$2] = add(expects[$2], $3); next }
    /^@@FAIL\t/         { line = $0; sub(/^@@FAIL\t[^\t]*\t/, "", line); fails[$2] = add(fails[$2], line); next }
    /^@@DONE$/          { done = 1; next }

    /^(SCRIPT )?ERROR: / { pending = $0; pending_case = current; next }
    /handle_crash|Program crashed with signal/ { if (crash_line == "") crash_line = $0 }

    END {
        if (pending != "") keep_error(pending)
        flush_held()
        # The case that was running when the engine stopped early.
        if (!done || status != 0 || crash_line != "") {
            if (timed_out)          why = "the engine run hit the " timeout_s " s timeout"
            else if (crash_line != "") why = "the engine crashed (" crash_line ")"
            else if (status > 128)  why = "the engine was killed by signal " (status - 128)
            else if (status != 0)   why = "the engine exited with status " status
            else                    why = "the engine stopped before the runner finished"
            if (current != "") {
                fails[current] = add(fails[current], current ": the engine: expected it to finish the case, got: " why " while running it")
                print "CRASH: " why " while running " current
            } else {
                crash_id = "(outside any case)"
                order[++n] = crash_id
                fails[crash_id] = add(fails[crash_id], crash_id ": the engine: expected a complete run, got: " why)
                print "CRASH: " why " (no case was running)"
            }
        }
        if (outside != "") {
            id = "(outside any case)"
            if (!(id in fails)) order[++n] = id
            k = split(outside, lines, SUBSEP)
            for (i = 1; i <= k; i++)
                fails[id] = add(fails[id], id ": engine error: expected none, got \"" lines[i] "\"")
        }

        passed = 0; failed = 0
        for (c = 1; c <= n; c++) {
            id = order[c]
            # Each expected text must appear in an error line; each error line must be expected.
            ne = (id in errors) ? split(errors[id], errs, SUBSEP) : 0
            delete used
            if (id in expects) {
                kx = split(expects[id], texts, SUBSEP)
                for (x = 1; x <= kx; x++) {
                    found = 0
                    for (e = 1; e <= ne; e++) if (index(errs[e], texts[x]) > 0) { found = 1; used[e] = 1 }
                    if (!found) {
                        got = "none"
                        if (ne > 0) { got = ""; for (e = 1; e <= ne; e++) got = got (e > 1 ? " | " : "") "\"" errs[e] "\"" }
                        fails[id] = add(fails[id], id ": engine error: expected a line containing \"" texts[x] "\", got " got)
                    }
                }
            }
            for (e = 1; e <= ne; e++)
                if (!(e in used)) fails[id] = add(fails[id], id ": engine error: expected none, got \"" errs[e] "\"")

            if (quiet[id] && !(id in fails)) continue
            if (id in fails) {
                failed++
                print "FAIL " id
                k = split(fails[id], lines, SUBSEP)
                for (i = 1; i <= k; i++) print "    " lines[i]
            } else {
                passed++
                print "ok   " id
            }
        }
        if (ignored > 0) print "(left out " ignored " error lines of the headless renderer; see the comment in run_engine_tests.sh)"
        if (n == 0) { failed++; print "FAIL no case ran (no " test_dir "/test_*.gd found?)" }
        printf "%d passed, %d failed\n", passed, failed
        exit failed > 0 ? 1 : 0
    }
' "$log"
result=$?
set -e

# A failed engine run has failed a case above, so the tally decides the exit status.
if (( result != 0 )); then
    keep_log=1
fi
exit "$result"
