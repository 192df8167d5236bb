#!/usr/bin/env bash
# Play the demo game of the player_controller library.
#
#   tools/run_demo.sh [--play | --scripted]
#
# Builds the library if needed, gets the engine (tools/godot.sh), copies the addon
# (addons/player_controller/ with the built library) into the demo project, then:
#
#   with a display (DISPLAY set and usable), or with --play:
#       starts a local server in the background and opens the game window, where you
#       play as a client of that server. The server stops when the window closes.
#   without one, or with --scripted:
#       plays the scripted round headless: a server and two bot clients (Alice and
#       Bob) as separate engine processes on 127.0.0.1, the bots pressing the game's
#       input actions. With Xvfb (xvfb-run and Xvfb on PATH), Bob's client is the
#       windowed engine under xvfb-run, so that it can save screenshots of its view;
#       without it Bob plays headless too and the screenshots are skipped. Prints the
#       log of the round and where the screenshots are, and exits 0 only when every
#       expected event happened.
#
# Output goes to build/demo/ (or $DEMO_OUT): round.log (the merged log), each process's
# event log (*.events) and console output (*.out), and the screenshots.
#
# Environment: DEMO_NAME (your player name in --play), DEMO_PORT (a fixed port instead
# of a free one), DEMO_OUT (the output folder), GODOT / GODOT_WINDOWED (see
# tools/godot.sh).

set -euo pipefail

SCRIPT_DIR="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")" && pwd -P)"
REPO_ROOT="$(cd -- "$SCRIPT_DIR/.." && pwd -P)"
readonly SCRIPT_DIR REPO_ROOT
readonly GODOT_SH="$REPO_ROOT/tools/godot.sh"
readonly BUILD_DIR="$REPO_ROOT/build"
readonly LIBRARY="$BUILD_DIR/lib/libplayer_controller.so"
readonly DEMO="$REPO_ROOT/demo"
readonly OUT="${DEMO_OUT:-$BUILD_DIR/demo}"

# Time limits, in seconds. Each engine process has its own watchdog (ROUND_LIMIT) and
# is killed from outside as well if it outlives that (PROCESS_LIMIT).
readonly ROUND_LIMIT=100
readonly PROCESS_LIMIT=130
readonly SERVER_START_LIMIT=30

# What the scripted round must show: "<process> <tag>" pairs of the event logs; with
# Xvfb also SCREENSHOT_EVENTS.
readonly EXPECTED_EVENTS=(
    "server joined:Alice"        "server joined:Bob"
    "server owns:Alice"          "server owns:Bob"
    "Alice plays"                "Bob plays"
    "Alice sees:Bob"             "Bob sees:Alice"
    "server walks:Alice"         "server walks:Bob"
    "server climbs:Alice"        "server ladder-top:Alice"     "server deck:Alice"
    "server pit:Alice"           "server drowns:Alice"         "server dies:Alice"
    "server removed:Alice"       "Alice parked"                "server respawn:Alice"
    "server request:Bob"         "server machine:Bob"          "server horn:Bob"
    "server fires:Bob"           "server hit:Alice"            "Bob hitsound"
    "server killed:Alice"        "Bob killsound"               "server leaves-machine:Bob"
    "server water:Bob"           "server swims:Bob"            "server out:Bob"
    "server chat:Bob"
    "server done:Alice"          "server done:Bob"             "server round-over"
)
readonly SCREENSHOT_EVENTS=("Bob screenshot")

log() { printf 'run_demo: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

mode=""
case "${1:-}" in
    --play)     mode=play ;;
    --scripted) mode=scripted ;;
    "")         ;;
    -h|--help)  sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *)          die "unknown option '$1' (try --help)" ;;
esac

# --- the library, the engine and the addon -------------------------------------------

build_library() {
    if [[ ! -f $BUILD_DIR/CMakeCache.txt ]]; then
        cmake -S "$REPO_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >&2
    fi
    cmake --build "$BUILD_DIR" -j "$(nproc 2>/dev/null || echo 4)" --target player_controller >&2
    [[ -f $LIBRARY ]] || die "the build made no $LIBRARY"
}

# The addon as a user would install it: its files and the built library are copied
# into the project (demo/addons/ is not in git).
install_addon() {
    rm -rf "$DEMO/addons/player_controller"
    "$REPO_ROOT/tools/install_addon.sh" "$DEMO"
}

# A UDP port that nothing on 127.0.0.1 uses now (ENet speaks UDP).
free_port() {
    if [[ -n ${DEMO_PORT:-} ]]; then
        echo "$DEMO_PORT"
    elif command -v python3 >/dev/null; then
        python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
    else
        echo $(( 20000 + RANDOM % 20000 ))
    fi
}

# True when DISPLAY names an X display that answers.
display_usable() {
    [[ -n ${DISPLAY:-} ]] || return 1
    if command -v xdpyinfo >/dev/null; then
        timeout 5 xdpyinfo >/dev/null 2>&1
    elif [[ $DISPLAY =~ ^:([0-9]+) ]]; then
        [[ -S /tmp/.X11-unix/X${BASH_REMATCH[1]} ]]
    else
        return 0    # a remote display: let the engine try
    fi
}

# Wait (bounded) until an event log has a line with the tag; false on time-out or when
# the process that writes it has ended.
wait_for_event() {
    local file=$1 tag=$2 pid=$3 seconds=$4 waited=0
    while (( waited < seconds * 10 )); do
        if [[ -f $file ]] && cut -f3 "$file" | grep -qx -- "$tag"; then
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
        waited=$(( waited + 1 ))
    done
    return 1
}

# Engine processes started here, ended by their own watchdogs or, if this script is
# interrupted, by the trap below (each by its process id).
STARTED_PIDS=()
stop_started() {
    local pid
    for pid in "${STARTED_PIDS[@]+"${STARTED_PIDS[@]}"}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_started EXIT
trap 'exit 130' INT TERM HUP

# Start the server in the background and wait until it listens. Arguments: port,
# players (0: an open game), log name, watchdog seconds (0: none). A server with a
# watchdog is also killed from outside after PROCESS_LIMIT. Sets SERVER_PID.
start_server() {
    local port=$1 players=$2 name=$3 watchdog=$4
    local -a limit=()
    (( watchdog > 0 )) && limit=(timeout -k 5 "$PROCESS_LIMIT")
    "${limit[@]+"${limit[@]}"}" "$GODOT_SH" --path "$DEMO" -- \
        --demo-role=server --demo-port="$port" --demo-players="$players" \
        --demo-log="$OUT/$name.events" --demo-timeout="$watchdog" \
        >"$OUT/$name.out" 2>&1 &
    SERVER_PID=$!
    STARTED_PIDS+=("$SERVER_PID")
    if ! wait_for_event "$OUT/$name.events" listen "$SERVER_PID" "$SERVER_START_LIMIT"; then
        log "the server did not start; its output:"
        tail -n 20 "$OUT/$name.out" >&2 || true
        return 1
    fi
}

# --- playing: a window for you, a server in the background ---------------------------

play() {
    local port name
    port="$(free_port)"
    name="${DEMO_NAME:-${USER:-Player}}"
    "$GODOT_SH" --windowed --which >&2
    # No watchdog: the server stops when this script ends, and by itself 10 s after the
    # last player has left.
    start_server "$port" 0 play-server 0 || exit 1
    log "server on 127.0.0.1:$port; opening the game window for $name"
    log "WASD walk, Space jump (rise in water), E use (ladder, cart), left/right mouse fire in the cart, T chat, Esc frees the mouse"
    log "the game's console output goes to $OUT/play-{server,client}.out"
    "$GODOT_SH" --windowed --path "$DEMO" -- \
        --demo-role=client --demo-port="$port" --demo-name="$name" \
        --demo-log="$OUT/play-client.events" >"$OUT/play-client.out" 2>&1 || true
}

# --- the scripted round ---------------------------------------------------------------

# The merged log, in time order, as "  12.3 s  who     text".
print_round_log() {
    local t0
    t0="$(cat "$OUT"/server.events "$OUT"/alice.events "$OUT"/bob.events 2>/dev/null | cut -f1 | sort -n | head -n1)"
    [[ -n $t0 ]] || return 0
    cat "$OUT"/server.events "$OUT"/alice.events "$OUT"/bob.events 2>/dev/null |
        sort -s -n -k1,1 |
        awk -F'\t' -v t0="$t0" '{ printf "  %6.2f s  %-7s %s\n", ($1 - t0) / 1000.0, $2, $4 }'
}

# Bob's client: the windowed engine on a virtual X server, which can save what its
# camera shows, or (SHOTS_SKIPPED set) the headless one. Arguments: port.
start_bob() {
    local -a engine=("$GODOT_SH" --windowed --path "$DEMO" --video-driver GLES2 --audio-driver Dummy)
    local -a shots=(--demo-shots="$OUT")
    if [[ -n $SHOTS_SKIPPED ]]; then
        engine=("$GODOT_SH" --path "$DEMO")
        shots=()
    else
        engine=(xvfb-run -a -s "-screen 0 1280x720x24" "${engine[@]}")
    fi
    timeout -k 5 "$PROCESS_LIMIT" "${engine[@]}" -- \
        --demo-role=bot --demo-name=Bob --demo-spawn=East --demo-port="$1" \
        --demo-log="$OUT/bob.events" "${shots[@]+"${shots[@]}"}" --demo-timeout="$ROUND_LIMIT" \
        >"$OUT/bob.out" 2>&1 &
}

scripted_round() {
    # The screenshots need an X server; the round itself does not.
    SHOTS_SKIPPED=""
    local tool
    for tool in xvfb-run Xvfb; do
        command -v "$tool" >/dev/null || { SHOTS_SKIPPED="$tool is missing (Debian package xvfb)"; break; }
    done
    local -a expected=("${EXPECTED_EVENTS[@]}")
    if [[ -n $SHOTS_SKIPPED ]]; then
        log "$SHOTS_SKIPPED: Bob's client plays headless and the screenshots are skipped"
    else
        "$GODOT_SH" --windowed --which >&2
        expected+=("${SCREENSHOT_EVENTS[@]}")
    fi

    local port started
    port="$(free_port)"
    rm -f "$OUT"/server.* "$OUT"/alice.* "$OUT"/bob.* "$OUT"/round.log "$OUT"/client_view*.png
    started=$SECONDS
    log "playing the scripted round on 127.0.0.1:$port (server, Alice and Bob as three engine processes; about a minute)"

    start_server "$port" 2 server "$ROUND_LIMIT" || exit 1
    timeout -k 5 "$PROCESS_LIMIT" "$GODOT_SH" --path "$DEMO" -- \
        --demo-role=bot --demo-name=Alice --demo-spawn=West --demo-port="$port" \
        --demo-log="$OUT/alice.events" --demo-timeout="$ROUND_LIMIT" \
        >"$OUT/alice.out" 2>&1 &
    local alice_pid=$!
    STARTED_PIDS+=("$alice_pid")
    start_bob "$port"
    local bob_pid=$!
    STARTED_PIDS+=("$bob_pid")

    local server_rc=0 alice_rc=0 bob_rc=0
    wait "$alice_pid" || alice_rc=$?
    wait "$bob_pid" || bob_rc=$?
    wait "$SERVER_PID" || server_rc=$?
    STARTED_PIDS=()     # all ended (and reaped): nothing left to stop

    print_round_log | tee "$OUT/round.log"
    echo

    local missing=() entry who tag file
    for entry in "${expected[@]}"; do
        who=${entry%% *}
        tag=${entry#* }
        file="$OUT/${who,,}.events"
        if [[ ! -f $file ]] || ! awk -F'\t' -v tag="$tag" '$3 == tag { found = 1 } END { exit !found }' "$file"; then
            missing+=("$entry")
        fi
    done

    local ok=1
    echo "round took $(( SECONDS - started )) s; exit codes: server $server_rc, Alice $alice_rc, Bob $bob_rc"
    if (( server_rc != 0 || alice_rc != 0 || bob_rc != 0 )); then
        ok=0
        echo "a process failed; see $OUT/{server,alice,bob}.out"
    fi
    if (( ${#missing[@]} > 0 )); then
        ok=0
        echo "missing from the round (${#missing[@]} of ${#expected[@]} expected events):"
        printf '  %s\n' "${missing[@]}"
    else
        echo "all ${#expected[@]} expected events happened"
    fi
    if [[ -n $SHOTS_SKIPPED ]]; then
        echo "screenshots skipped: $SHOTS_SKIPPED, so Bob's client played headless"
    elif [[ -f $OUT/client_view.png ]]; then
        echo "screenshot of Bob's view: $OUT/client_view.png"
        [[ -f $OUT/client_view_rocket.png ]] && echo "screenshot of Bob's rocket: $OUT/client_view_rocket.png"
    else
        ok=0
        echo "no screenshot was saved; see $OUT/bob.out"
    fi
    echo "log of the round: $OUT/round.log"
    (( ok )) || exit 1
}

# --- main -----------------------------------------------------------------------------

mkdir -p "$OUT"
build_library
"$GODOT_SH" --which >&2
install_addon

if [[ -z $mode ]]; then
    if display_usable; then mode=play; else mode=scripted; fi
fi
case "$mode" in
    play)     play ;;
    scripted) scripted_round ;;
esac
