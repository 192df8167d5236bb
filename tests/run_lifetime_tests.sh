#!/usr/bin/env bash
# Run the lifetime cases: what a character does after the game has freed a node that it keeps.
# A fault there takes the engine down, so every row of the tables in tests/project/lifetime/
# runs in an engine process of its own (tests/run_engine_tests.sh with ENGINE_TEST_ONLY and
# ENGINE_TEST_ROW), and one crash fails one row, not the rest.
#
#   tests/run_lifetime_tests.sh      (from any folder; build the library first)
#
# Prints each row as "ok <id>" or "FAIL <id>" with its failed checks, and as its last line
# "<N> passed, <M> failed". Exits non-zero if any row failed.

set -uo pipefail

SCRIPT_DIR="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")" && pwd -P)"
REPO_ROOT="$(cd -- "$SCRIPT_DIR/.." && pwd -P)"
readonly SCRIPT_DIR REPO_ROOT
readonly PROJECT_DIR="$REPO_ROOT/tests/project"
readonly TEST_DIR="res://lifetime"

# The rows are listed by the engine from a private copy of the project with the addon installed
# (the library of PLAYER_CONTROLLER_LIB, when set), which leaves tests/project as it is.
work="$(mktemp -d "${TMPDIR:-/tmp}/lifetime-tests.XXXXXX")"
trap 'rm -rf -- "$work"' EXIT
cp -R -- "$PROJECT_DIR" "$work/project"
"$REPO_ROOT/tools/install_addon.sh" "$work/project" || { echo "0 passed, 1 failed"; exit 1; }
cases="$(timeout 120 "$REPO_ROOT/tools/godot.sh" --path "$work/project" -s res://runner.gd -- \
    --tests-dir "$TEST_DIR" --list 2>/dev/null | grep -E '^test_[^ ]+::test_')"
if [[ -z $cases ]]; then
    echo "FAIL no case listed in $TEST_DIR"
    echo "0 passed, 1 failed"
    exit 1
fi

passed=0
failed=0
while IFS=$'\t' read -r id row; do
    output="$(ENGINE_TEST_DIR="$TEST_DIR" ENGINE_TEST_ONLY="$id" ENGINE_TEST_ROW="$row" \
        ENGINE_TEST_TIMEOUT="${ENGINE_TEST_TIMEOUT:-120}" "$SCRIPT_DIR/run_engine_tests.sh" 2>&1)"
    status=$?
    # The run's own case lines, and the engine's last lines when it broke.
    grep -vE '^(engine output: |\(left out |[0-9]+ passed, [0-9]+ failed$)' <<<"$output"
    tally="$(grep -E '^[0-9]+ passed, [0-9]+ failed$' <<<"$output" | tail -n 1)"
    if (( status == 0 )) && [[ $tally == "1 passed, 0 failed" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
done <<<"$cases"

echo "$passed passed, $failed failed"
(( failed == 0 ))
