#!/usr/bin/env bash
# Runs every test suite in turn and adds up their results. Each suite prints its own
# cases (a suite without a tally, like the demo's scripted round, counts as one case);
# this script ends with one line per suite and, last, the grand total
# "N passed, N failed". Exits non-zero when any suite failed or could not run.
#
#   tests/run_all.sh            (from any folder; build the library first)
set -uo pipefail

ROOT="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/.." && pwd -P)"
# shellcheck source=suite_tally.sh
source "$ROOT/tests/suite_tally.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# name | command
SUITES=(
    "unit|ctest --test-dir $BUILD_DIR --output-on-failure"
    "engine|$ROOT/tests/run_engine_tests.sh"
    "lifetime|$ROOT/tests/run_lifetime_tests.sh"
    "windowed|$ROOT/tests/run_windowed_tests.sh"
    "multiplayer|$ROOT/tests/run_mp_tests.sh"
    "engine+asan|$ROOT/tests/run_sanitized.sh $ROOT/tests/run_engine_tests.sh"
    "lifetime+asan|$ROOT/tests/run_sanitized.sh $ROOT/tests/run_lifetime_tests.sh"
    "multiplayer+asan|$ROOT/tests/run_sanitized.sh $ROOT/tests/run_mp_tests.sh"
    "demo|$ROOT/tools/run_demo.sh --scripted"
    "setup|$ROOT/tests/run_setup_tests.sh"
)

total_passed=0
total_failed=0
summary=()
overall=0

for suite in "${SUITES[@]}"; do
    name=${suite%%|*}
    command=${suite#*|}
    echo "=== $name: $command"
    log=$(mktemp "${TMPDIR:-/tmp}/suite-$name.XXXXXX")
    bash -c "$command" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}

    # A suite without a tally of its own (the demo's scripted round) is one case.
    suite_tally "$log" "$status"
    rm -f -- "$log"
    (( failed > 0 )) && overall=1
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    summary+=("$name: $passed passed, $failed failed")
done

echo "=== summary"
printf '%s\n' "${summary[@]}"
echo "$total_passed passed, $total_failed failed"
exit $overall
