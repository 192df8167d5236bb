#!/usr/bin/env bash
# The benchmark: N characters walking on one headless server, with the library and with the
# same character scene without its script, in interleaved rounds (bench/project/bench.gd).
#
#   tools/run_bench.sh [N]        (build the library first; `make bench N=50` does both)
#
# Prints each round's median physics frame time for both variants, the medians of all sampled
# frames and the library's cost per character-frame. A measurement: it passes no judgement
# on the figures and exits 0 unless the engine run itself failed.
#
# Environment: BENCH_N (characters, default 200; the argument wins), BENCH_ROUNDS (7),
# BENCH_WARMUP (frames before sampling, 60), BENCH_FRAMES (sampled frames, 240).
# The engine's error output goes to build/bench/engine.log.
set -euo pipefail

ROOT="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/.." && pwd -P)"
readonly ROOT
readonly PROJECT="$ROOT/bench/project"
readonly LOG_DIR="$ROOT/build/bench"
readonly LOG="$LOG_DIR/engine.log"
readonly TIMEOUT_SECONDS=600

export BENCH_N="${1:-${BENCH_N:-200}}"
export BENCH_ROUNDS="${BENCH_ROUNDS:-7}"
export BENCH_WARMUP="${BENCH_WARMUP:-60}"
export BENCH_FRAMES="${BENCH_FRAMES:-240}"

"$ROOT/tools/install_addon.sh" "$PROJECT"
mkdir -p "$LOG_DIR"

# --fixed-fps: one physics step of 1/60 s per frame, run at once rather than in real time.
status=0
started=$SECONDS
timeout --kill-after=10 "$TIMEOUT_SECONDS" \
    "$ROOT/tools/godot.sh" --path "$PROJECT" --fixed-fps 60 2>"$LOG" | grep -v '^Godot Engine v\|^ $' || status=${PIPESTATUS[0]}
echo "($(( SECONDS - started )) s)"

# The headless renderer reports errors whenever a Label3D is freed (a failed RID look-up and
# a dummy mesh query); they say nothing about the library. Any other error line is shown.
errors="$(grep -A1 '^\(SCRIPT \)\?ERROR: ' "$LOG" | grep -v '^--$' | paste -d' ' - - |
    grep -v 'rasterizer_dummy\.h\|core/rid\.h\|visual_server_raster\.cpp' || true)"
if [[ -n $errors ]]; then
    echo "engine error lines ($(wc -l <<<"$errors"), all in $LOG):"
    head -n 5 <<<"$errors"
fi
if (( status != 0 )); then
    echo "run_bench.sh: the engine run failed with status $status; its error output: $LOG" >&2
    exit 1
fi
