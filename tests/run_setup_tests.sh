#!/usr/bin/env bash
# Tests of the set-up on a machine that lacks something: tools/prerequisites.sh deciding what to
# install (with a stand-in package manager: nothing is installed), the windowed suite without
# Xvfb, and the demo's scripted round without Xvfb.
#
#   tests/run_setup_tests.sh      (from any folder; build the library first)
#
# Prints each case as "ok <case>" or "FAIL <case>" with what it expected and what it got, and
# as its last line "<N> passed, <M> failed". Exits non-zero if any case failed.

set -uo pipefail

SCRIPT_DIR="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")" && pwd -P)"
REPO_ROOT="$(cd -- "$SCRIPT_DIR/.." && pwd -P)"
readonly SCRIPT_DIR REPO_ROOT

work="$(mktemp -d "${TMPDIR:-/tmp}/setup-tests.XXXXXX")"
trap 'rm -rf -- "$work"' EXIT

passed=0 failed=0
pass() { echo "ok $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; shift; printf '    %s\n' "$@"; failed=$((failed + 1)); }

# --- tools/prerequisites.sh with a stand-in system -------------------------------------------

# The script runs with PATH set to one folder of stand-ins: the tools that are "installed",
# `id`, and, per case, `sudo` and `apt-get`. The stand-in apt-get records each call and
# "installs" a package by adding the stand-ins that show it is there.
readonly REAL_CHMOD="$(command -v chmod)" REAL_MKDIR="$(command -v mkdir)"

stand_in() {   # file, body
    printf '#!%s\n%s\n' "$BASH" "$2" >"$1"
    "$REAL_CHMOD" +x "$1"
}

# Builds the stand-in system in $1 (bin/, include/, apt.log). Arguments: folder, uid, sudo
# (none | free: no password | password), apt-get (none | works | installs-nothing |
# update-fails | install-fails | offline: both fail), the tools present (package names, "-" for none).
make_system() {
    local root=$1 uid=$2 sudo=$3 apt=$4 present=$5
    "$REAL_MKDIR" -p "$root/bin" "$root/include"
    : >"$root/apt.log"
    stand_in "$root/bin/id" "[[ \$1 == -u ]] && echo $uid"
    case "$sudo" in
        free)     stand_in "$root/bin/sudo" '[[ $1 == -n ]] && shift
[[ $1 == true ]] && exit 0
while [[ $1 == *=* ]]; do export "$1"; shift; done
SUDO_RAN=1 exec "$@"' ;;
        password) stand_in "$root/bin/sudo" '[[ $1 == -n ]] && exit 1
echo "sudo: a password is required" >&2; exit 1' ;;
    esac
    local provides='case "$1" in
    binutils) add nm ;;
    xvfb) add xvfb-run; add Xvfb ;;
    libgtest-dev) "'"$REAL_MKDIR"'" -p "'"$root"'/include/gtest"; : >"'"$root"'/include/gtest/gtest.h" ;;
    *) add "$1" ;;
esac'
    stand_in "$root/bin/provide" 'add() { printf "#!/bin/sh\n" >"'"$root"'/bin/$1"; "'"$REAL_CHMOD"'" +x "'"$root"'/bin/$1"; }
'"$provides"
    case "$apt" in
        none) ;;
        *)
            local update_status=0 install_status=0 installs=1
            [[ $apt == update-fails || $apt == offline ]] && update_status=100
            [[ $apt == install-fails || $apt == offline ]] && install_status=100 installs=0
            [[ $apt == installs-nothing ]] && installs=0
            stand_in "$root/bin/apt-get" 'echo "${SUDO_RAN:+sudo }apt-get $* [${DEBIAN_FRONTEND:-}]" >>"'"$root"'/apt.log"
[[ $1 == update ]] && exit '"$update_status"'
[[ $1 == install && '"$installs"' == 1 ]] || exit '"$install_status"'
for arg in "${@:2}"; do [[ $arg == -* ]] || "'"$root"'/bin/provide" "$arg"; done' ;;
    esac
    local package
    if [[ $present != - ]]; then
        for package in $present; do "$root/bin/provide" "$package"; done
    fi
}

readonly ALL_PACKAGES="cmake g++ make python3 binutils libgtest-dev xvfb"
readonly UPDATE="apt-get update -q [noninteractive]"

# mode | uid | sudo | apt-get | missing packages | exit status | apt-get calls ("; "-joined) | output has
PREREQUISITE_CASES=(
    "test|1000|none|works|-|0|-|all present (cmake g++ make python3 binutils libgtest-dev xvfb)"
    "test|0|none|works|xvfb|0|$UPDATE; apt-get install -y -q xvfb [noninteractive]|installing with apt-get (as root): xvfb"
    "test|1000|free|works|cmake libgtest-dev|0|sudo $UPDATE; sudo apt-get install -y -q cmake libgtest-dev [noninteractive]|installing with sudo apt-get: cmake libgtest-dev"
    "test|1000|password|works|xvfb|1|-|sudo apt-get install xvfb"
    "test|1000|none|works|g++ binutils|1|-|su -c 'apt-get install g++ binutils'"
    "test|0|none|installs-nothing|make|1|$UPDATE; apt-get install -y -q make [noninteractive]|still missing after installing: make"
    "test|0|none|none|python3|1|-|missing: python3"
    "demo|1000|password|works|xvfb|0|-|the demo round plays headless, without screenshots; to have them: sudo apt-get install xvfb"
    "demo|1000|password|works|cmake xvfb|1|-|sudo apt-get install cmake xvfb"
    "demo|0|none|works|xvfb|0|$UPDATE; apt-get install -y -q xvfb [noninteractive]|installed; all present"
    "test|0|none|update-fails|xvfb|0|$UPDATE; apt-get install -y -q xvfb [noninteractive]|warning: apt-get update failed; trying the install"
    "test|0|none|install-fails|xvfb|1|$UPDATE; apt-get install -y -q xvfb [noninteractive]|error: apt-get install xvfb failed; still missing: xvfb"
    "test|0|none|offline|cmake|1|$UPDATE; apt-get install -y -q cmake [noninteractive]|error: apt-get install cmake failed; still missing: cmake"
    "demo|0|none|update-fails|xvfb|0|$UPDATE; apt-get install -y -q xvfb [noninteractive]|installed; all present"
    "demo|0|none|install-fails|xvfb|0|$UPDATE; apt-get install -y -q xvfb [noninteractive]|note: apt-get install xvfb failed; going on without xvfb: the demo round plays headless"
    "demo|0|none|offline|xvfb|0|$UPDATE; apt-get install -y -q xvfb [noninteractive]|note: apt-get install xvfb failed; going on without xvfb: the demo round plays headless"
    "demo|1000|free|offline|cmake xvfb|1|sudo $UPDATE; sudo apt-get install -y -q cmake xvfb [noninteractive]|still missing: cmake"
)

case_number=0
for row in "${PREREQUISITE_CASES[@]}"; do
    IFS='|' read -r mode uid sudo apt missing want_status want_calls want_output <<<"$row"
    case_number=$((case_number + 1))
    name="prerequisites: $mode, uid $uid, sudo $sudo, apt-get $apt, missing $missing"
    root="$work/system$case_number"
    present=""
    for package in $ALL_PACKAGES; do
        [[ " $missing " == *" $package "* ]] || present+="$package "
    done
    make_system "$root" "$uid" "$sudo" "$apt" "${present:--}"
    output="$(env -i PATH="$root/bin" PREREQUISITES_INCLUDE_DIRS="$root/include" \
        "$BASH" "$REPO_ROOT/tools/prerequisites.sh" "$mode" 2>&1)"
    status=$?
    calls="$(sed ':a;N;$!ba;s/\n/; /g' "$root/apt.log")"
    [[ -n $calls ]] || calls="-"
    problems=()
    (( status == want_status )) || problems+=("exit status: expected $want_status, got $status")
    [[ $calls == "$want_calls" ]] || problems+=("apt-get calls: expected '$want_calls', got '$calls'")
    [[ $output == *"$want_output"* ]] || problems+=("output: expected it to contain '$want_output'")
    # Nothing to do is one line, so that `make test` after a set-up stays quiet.
    if [[ $missing == - ]] && [[ $(wc -l <<<"$output") != 1 ]]; then
        problems+=("output: expected one line with nothing missing, got $(wc -l <<<"$output")")
    fi
    if (( ${#problems[@]} == 0 )); then
        pass "$name"
    else
        fail "$name" "${problems[@]}" "its output:" "$output"
    fi
done

# --- the suites and the demo without Xvfb -----------------------------------------------------

# A PATH of the same tools as now, but without xvfb-run and Xvfb: one folder of symlinks to
# everything on PATH (the first of a name wins, as on PATH).
no_xvfb="$work/path-without-xvfb"
mkdir -p "$no_xvfb"
IFS=: read -r -a path_dirs <<<"$PATH"
for dir in "${path_dirs[@]}"; do
    [[ -d $dir ]] && ln -s -- "$dir"/* "$no_xvfb"/ 2>/dev/null
done
rm -f -- "$no_xvfb/xvfb-run" "$no_xvfb/Xvfb"

# The windowed suite cannot run: it must fail, name what is missing, and count as a failed case.
name="windowed suite without Xvfb fails and names Xvfb"
output="$(env -u DISPLAY PATH="$no_xvfb" "$REPO_ROOT/tests/run_windowed_tests.sh" 2>&1)"
status=$?
problems=()
(( status != 0 )) || problems+=("exit status: expected non-zero, got 0")
[[ $output == *"Xvfb is missing"* ]] || problems+=("output: expected 'Xvfb is missing'")
[[ $(tail -n 1 <<<"$output") == "0 passed, 1 failed" ]] ||
    problems+=("last line: expected '0 passed, 1 failed', got '$(tail -n 1 <<<"$output")'")
if (( ${#problems[@]} == 0 )); then pass "$name"; else fail "$name" "${problems[@]}" "its output:" "$output"; fi

# The scripted round needs no display server: it plays headless and only skips the screenshots.
name="demo round without Xvfb plays headless and skips the screenshots"
demo_out="$work/demo"
output="$(env -u DISPLAY PATH="$no_xvfb" DEMO_OUT="$demo_out" "$REPO_ROOT/tools/run_demo.sh" --scripted 2>&1)"
status=$?
problems=()
(( status == 0 )) || problems+=("exit status: expected 0, got $status")
[[ $output == *"expected events happened"* ]] || problems+=("output: expected 'all N expected events happened'")
[[ $output == *"screenshots skipped: xvfb-run is missing"* ]] || problems+=("output: expected 'screenshots skipped: xvfb-run is missing'")
shots=("$demo_out"/*.png)
[[ ! -e ${shots[0]} ]] || problems+=("screenshots: expected none, got ${shots[*]}")
if (( ${#problems[@]} == 0 )); then pass "$name"; else fail "$name" "${problems[@]}" "its output (last 40 lines):" "$(tail -n 40 <<<"$output")"; fi

echo "$passed passed, $failed failed"
(( failed == 0 ))
