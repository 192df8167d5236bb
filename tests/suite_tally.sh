# The tally of a suite's run, for the scripts that add suites up (source it).
#
#   suite_tally LOG STATUS     sets `passed` and `failed`
#
# LOG is the suite's output and STATUS its exit status. The tally is the suite's own last
# "N passed, N failed" line, or ctest's "NN% tests passed, F tests failed out of T". A suite
# without one is one case, passed when it exited 0; a suite that failed without naming a
# failed case counts one failure.
suite_tally() {
    local log=$1 status=$2 line
    passed="" failed=""
    if line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1) && [[ -n $line ]]; then
        passed=$(sed -E 's/^([0-9]+) passed.*/\1/' <<<"$line")
        failed=$(sed -E 's/^[0-9]+ passed, ([0-9]+) failed.*/\1/' <<<"$line")
    elif line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1) && [[ -n $line ]]; then
        failed=$(sed -E 's/.* ([0-9]+) tests failed out of.*/\1/' <<<"$line")
        passed=$(( $(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line") - failed ))
    fi
    if [[ -z $passed ]]; then
        if (( status == 0 )); then passed=1 failed=0; else passed=0 failed=1; fi
    fi
    if (( status != 0 && failed == 0 )); then
        failed=1
    fi
}
