#!/usr/bin/env bash
# Check what building and testing need from the system, and install what is missing.
#
#   tools/prerequisites.sh [test | demo]
#
#   test (the default): cmake, g++, make, python3, nm (binutils), the GoogleTest headers
#        (libgtest-dev) and Xvfb (xvfb, for the windowed tests and the demo's screenshots).
#   demo: the same, but Xvfb is only wanted: without it the demo round plays headless and
#        skips its screenshots, so its absence is a note, not a stop.
#
# With everything present it prints one line and exits 0. Otherwise it installs the missing
# Debian packages with apt-get when it may (running as root, or with sudo that needs no
# password), saying what it installs; where it may not, it prints the one command that would
# and exits 1, so that `make` stops before building. A failed `apt-get update` (an offline
# machine) is a warning: the install is still tried with the package lists the system has. Only
# what is still missing afterwards stops the run, and in demo mode a missing Xvfb never does.
# The engine is not a prerequisite: tools/godot.sh fetches it.
#
# Environment (for tests): PREREQUISITES_INCLUDE_DIRS, the folders searched for
# gtest/gtest.h (default /usr/include:/usr/local/include). Everything else (the tools, id,
# sudo, apt-get) is looked up on PATH; the script itself uses only shell built-ins besides.

set -euo pipefail

log() { printf 'prerequisites: %s\n' "$*" >&2; }

mode=${1:-test}
case "$mode" in
    test|demo) ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) log "error: unknown mode '$mode' (test or demo)"; exit 2 ;;
esac

INCLUDE_DIRS=${PREREQUISITES_INCLUDE_DIRS:-/usr/include:/usr/local/include}

# "<Debian package> <what shows it is there>": a command on PATH, or a header (a path
# starting with gtest/) in one of INCLUDE_DIRS. A package with several entries needs all.
readonly CHECKS=(
    "cmake cmake"
    "g++ g++"
    "make make"
    "python3 python3"
    "binutils nm"
    "libgtest-dev gtest/gtest.h"
    "xvfb xvfb-run"
    "xvfb Xvfb"
)
# Packages that the mode can do without.
optional_package() { [[ $mode == demo && $1 == xvfb ]]; }

is_present() {
    local what=$1 dir
    if [[ $what == */* ]]; then
        local -a dirs
        IFS=: read -r -a dirs <<<"$INCLUDE_DIRS"
        for dir in "${dirs[@]}"; do
            [[ -f $dir/$what ]] && return 0
        done
        return 1
    fi
    command -v -- "$what" >/dev/null
}

# Sets MISSING (packages, each once, in CHECKS order) and ALL (every package checked).
find_missing() {
    MISSING=() ALL=()
    local entry package
    for entry in "${CHECKS[@]}"; do
        package=${entry%% *}
        [[ " ${ALL[*]} " == *" $package "* ]] || ALL+=("$package")
        if ! is_present "${entry#* }" && [[ " ${MISSING[*]-} " != *" $package "* ]]; then
            MISSING+=("$package")
        fi
    done
}

# How this process may install: "root", "sudo", or "" when it may not.
install_right() {
    if [[ $(id -u) == 0 ]]; then
        echo root
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        echo sudo
    fi
}

# The one command a user would run to install the packages.
install_hint() {
    if command -v sudo >/dev/null; then
        echo "sudo apt-get install $*"
    else
        echo "su -c 'apt-get install $*'"
    fi
}

find_missing
if (( ${#MISSING[@]} == 0 )); then
    log "all present (${ALL[*]})"
    exit 0
fi

required=() optional=()
for package in "${MISSING[@]}"; do
    if optional_package "$package"; then optional+=("$package"); else required+=("$package"); fi
done

if ! command -v apt-get >/dev/null; then
    log "missing: ${MISSING[*]} (Debian package names); this script installs with apt-get, which this system lacks: install them with its package manager"
    (( ${#required[@]} == 0 )) && { log "going on without ${optional[*]}: the demo round plays headless, without screenshots"; exit 0; }
    exit 1
fi

right=$(install_right)
if [[ -z $right ]]; then
    if (( ${#required[@]} == 0 )); then
        log "missing: ${optional[*]}, and no right to install it here (not root, and sudo asks for a password or is absent): the demo round plays headless, without screenshots; to have them: $(install_hint "${optional[@]}")"
        exit 0
    fi
    log "missing: ${MISSING[*]}, and no right to install them here (not root, and sudo asks for a password or is absent); install them with:"
    log "    $(install_hint "${MISSING[@]}")"
    exit 1
fi

if [[ $right == sudo ]]; then how="sudo apt-get"; else how="apt-get (as root)"; fi
log "installing with $how: ${MISSING[*]}"
apt_get() {
    if [[ $right == sudo ]]; then
        sudo DEBIAN_FRONTEND=noninteractive apt-get "$@"    # sudo would not pass an exported one on
    else
        DEBIAN_FRONTEND=noninteractive apt-get "$@"
    fi
}
# An offline machine, or one whose package lists are out of date, may still install from the
# lists it has: a failed update is a warning; what counts is what is present afterwards.
apt_get update -q >&2 || log "warning: apt-get update failed; trying the install with the package lists this system has"
install_failed=""
apt_get install -y -q "${MISSING[@]}" >&2 || install_failed="apt-get install ${MISSING[*]} failed"

hash -r
find_missing
still_required=() still_optional=()
for package in "${MISSING[@]}"; do
    if optional_package "$package"; then still_optional+=("$package"); else still_required+=("$package"); fi
done
if (( ${#still_required[@]} > 0 )); then
    if [[ -n $install_failed ]]; then
        log "error: $install_failed; still missing: ${still_required[*]}"
    else
        log "error: still missing after installing: ${still_required[*]}"
    fi
    exit 1
fi
if (( ${#still_optional[@]} > 0 )); then
    log "note: ${install_failed:-still missing after installing: ${still_optional[*]}}; going on without ${still_optional[*]}: the demo round plays headless, without screenshots"
    exit 0
fi
log "installed; all present (${ALL[*]})"
