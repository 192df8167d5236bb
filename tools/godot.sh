#!/usr/bin/env bash
# Run the Godot 3 engine that the library is built and tested against.
#
#   tools/godot.sh [--windowed] [--which] [GODOT ARGS...]
#
#   --windowed   use the windowed runner (`godot3`, OpenGL through Mesa's software renderer,
#                meant for Xvfb) instead of the headless one (`godot3-server`).
#   --which      print which engine would run, then exit 0.
#
# Every other argument goes to the engine unchanged. Our two options are only recognised
# before the first engine argument.
#
# GODOT_SANITIZER_PRELOAD: runtime libraries (space-separated paths, e.g. libasan.so) that the
# engine loads before anything else, so that a library built with a sanitizer can be loaded
# into it later: given to the cached engine's loader as --preload, to a system engine as
# LD_PRELOAD (set for the engine alone). tests/run_sanitized.sh sets it.
#
# Where the engine comes from, first match wins (each candidate must report 3.5 or later, 3.x):
#   headless:  $GODOT, then godot3-server on PATH, then godot3 on PATH
#   windowed:  $GODOT_WINDOWED, then godot3 on PATH
#   otherwise: Godot 3.6 from Debian 13 ("trixie"), fetched once into .cache/engine/ under the
#              repository root. Its packages need a newer C library than older systems have, so
#              they are unpacked into a private root (never installed) and the binary runs
#              through the dynamic loader unpacked with them.
#
# The fetch uses apt with a private sources list and private state and cache folders: the
# system's own apt configuration and package state are never touched. Fetch progress goes to
# stderr, so stdout belongs to the engine (or to --which).

set -euo pipefail

# The repository root, wherever the script is called from (and through a symlink).
SCRIPT_DIR="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")" && pwd -P)"
REPO_ROOT="$(cd -- "$SCRIPT_DIR/.." && pwd -P)"
readonly SCRIPT_DIR REPO_ROOT
readonly CACHE_DIR="$REPO_ROOT/.cache/engine"
# One unpacked root for both flavours: they come from the same suite and share most libraries.
readonly ENGINE_ROOT="$CACHE_DIR/root"

readonly DEBIAN_SUITE="trixie"
readonly DEBIAN_COMPONENT="main"
readonly DEBIAN_KEYRING="/usr/share/keyrings/debian-archive-keyring.gpg"

# Packages to fetch per flavour; their library dependencies are resolved by apt.
# The windowed runner needs Mesa's GLX and DRI drivers (llvmpipe renders in software).
readonly HEADLESS_PACKAGES=(godot3-server)
readonly WINDOWED_PACKAGES=(godot3 libgl1-mesa-dri libglx-mesa0)

# Dependencies that a binary never loads: package configuration (debconf and its installer
# front ends), fonts, init-script helpers, and X11's session files. Their own dependencies are
# not followed either.
readonly SKIPPED_PACKAGES_RE='^(debconf|cdebconf|debconf-2\.0|libdebian-installer[0-9]*|fonts-.*|xfonts-.*|fontconfig-config|x11-common|lsb-base|sysvinit-utils|init-system-helpers|dpkg|install-info|perl-base)$'

log() { printf 'godot.sh: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

# --- the machine ---------------------------------------------------------------------------

ARCH="$(dpkg --print-architecture 2>/dev/null || true)"
case "$ARCH" in
    amd64) TRIPLET="x86_64-linux-gnu";  LOADER="$ENGINE_ROOT/usr/lib64/ld-linux-x86-64.so.2" ;;
    arm64) TRIPLET="aarch64-linux-gnu"; LOADER="$ENGINE_ROOT/usr/lib/ld-linux-aarch64.so.1" ;;
    *)     TRIPLET="";                  LOADER="" ;;
esac
readonly ARCH TRIPLET LOADER
readonly LIBRARY_PATH="$ENGINE_ROOT/usr/lib/$TRIPLET:$ENGINE_ROOT/lib/$TRIPLET"
readonly DRI_DIR="$ENGINE_ROOT/usr/lib/$TRIPLET/dri"

# --- engine versions -----------------------------------------------------------------------

# Print the version that an engine command reports (e.g. "3.6.stable.debian3.6+ds-2"), or
# nothing if it does not run. The command is given as words: the executable and, for the
# cached engine, the loader in front of it.
engine_version() {
    local output
    output="$(timeout 60 "$@" --version 2>/dev/null)" || true
    grep -m1 -E '^[0-9]+\.[0-9]+' <<<"$output" || true
}

# True if a version string is 3.5 or later within 3.x (the 4.x API is a different one).
is_supported_version() {
    [[ $1 =~ ^3\.([0-9]+) ]] && (( BASH_REMATCH[1] >= 5 ))
}

# Check a candidate from the system. On success set ENGINE_CMD and ENGINE_DESC and return 0.
# `from` says where the candidate came from, for the messages.
try_system_engine() {
    local candidate=$1 from=$2 path version
    path="$(command -v -- "$candidate" 2>/dev/null)" || { [[ $from == PATH ]] || log "$from: '$candidate' is not an executable; ignoring it"; return 1; }
    [[ -f $path && -x $path ]] || { log "$from: '$path' is not an executable file; ignoring it"; return 1; }
    version="$(engine_version "$path")"
    if ! is_supported_version "$version"; then
        log "$from: '$path' reports version '${version:-unknown}', need 3.5 or later (3.x); ignoring it"
        return 1
    fi
    ENGINE_CMD=("$path")
    ENGINE_DESC="$path ($version, found on the system)"
}

# --- fetching from Debian 13 ---------------------------------------------------------------

# Print the address of the Debian archive that this machine's apt sources already use: the
# first enabled "deb" entry for one of Debian's release names that is not the security archive.
debian_archive_address() {
    local releases='^(buster|bullseye|bookworm|trixie|forky|duke|sid|oldoldstable|oldstable|stable|testing|unstable)$'
    local file
    # deb822 files: stanzas separated by blank lines.
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -r $file ]] || continue
        awk -v releases="$releases" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uri != "" && uri !~ /-security\/?$/) {
                    n = split(suites, s, " ")
                    for (i = 1; i <= n; i++) if (s[i] ~ releases) { print uri; found = 1; exit }
                }
                types = ""; suites = ""; enabled = ""; uri = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            tolower($1) == "types:"   { $1 = ""; types = $0 " " }
            tolower($1) == "uris:"    { uri = $2 }
            tolower($1) == "suites:"  { $1 = ""; suites = $0 }
            tolower($1) == "enabled:" { enabled = tolower($2) }
            END { if (!found) flush() }
        ' "$file" | head -n1
    done
    # One-line format: deb [options] URI SUITE COMPONENTS...
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -r $file ]] || continue
        awk -v releases="$releases" '
            $1 != "deb" { next }
            {
                i = 2
                if ($i ~ /^\[/) { while ($i !~ /\]$/ && i < NF) i++; i++ }
                if ($i !~ /-security\/?$/ && $(i + 1) ~ releases) { print $i; exit }
            }
        ' "$file"
    done
}

# Resolve the packages that the given ones need at run time, themselves included, one name a
# line. Follows Depends and Pre-Depends breadth first; of alternatives takes the first real
# package; does not follow SKIPPED_PACKAGES_RE. "$@" after `--` is the apt option list.
resolve_packages() {
    local -a apt_opts=() frontier=()
    while [[ $1 != -- ]]; do apt_opts+=("$1"); shift; done
    shift
    frontier=("$@")
    local -A seen=()
    local pkg
    for pkg in "${frontier[@]}"; do seen[$pkg]=1; done

    while (( ${#frontier[@]} > 0 )); do
        local -a next=()
        # apt-cache prints each package, then its dependencies indented:
        #   "  Depends: x", " |Depends: a" (an alternative, more follow), "  Depends: <virtual>"
        #   followed by its providers indented by four.
        local deps
        deps="$(apt-cache "${apt_opts[@]}" depends --important "${frontier[@]}" | awk '
            /^[^ ]/ { in_group = 0; chosen = 0; want_provider = 0; next }
            /^    [^ ]/ {
                if (want_provider) { print $1; want_provider = 0; chosen = 1 }
                next
            }
            /^ [ |](Pre)?Depends: / {
                alternative = ($0 ~ /^ \|/)
                want_provider = 0
                if (!in_group) chosen = 0
                name = $2
                if (!chosen) {
                    if (name ~ /^</) want_provider = 1
                    else { print name; chosen = 1 }
                }
                in_group = alternative
            }
        ')"
        for pkg in $deps; do
            pkg="${pkg%%:*}"          # drop an ":any" architecture qualifier
            [[ $pkg =~ $SKIPPED_PACKAGES_RE ]] && continue
            [[ -n ${seen[$pkg]:-} ]] && continue
            seen[$pkg]=1
            next+=("$pkg")
        done
        frontier=("${next[@]+"${next[@]}"}")
    done
    printf '%s\n' "${!seen[@]}" | sort
}

# Fetch one flavour ("headless" or "windowed") into ENGINE_ROOT, unless its stamp says it is
# there. Runs in a subshell so that its temporary folder and lock go away before the exec.
fetch_engine() (
    local flavour=$1 binary=$2
    shift 2
    local -a roots=("$@")
    local stamp="$CACHE_DIR/$flavour.stamp"

    [[ -n $TRIPLET ]] || die "no cached engine for architecture '${ARCH:-unknown}'; install Godot 3.5+ or set GODOT"
    for tool in apt-get apt-cache dpkg-deb flock; do
        command -v "$tool" >/dev/null || die "'$tool' is needed to fetch the engine"
    done
    [[ -r $DEBIAN_KEYRING ]] || die "$DEBIAN_KEYRING is missing (package debian-archive-keyring)"

    mkdir -p "$CACHE_DIR"
    # Two runs at once (parallel test jobs) must not unpack over each other.
    exec 9>"$CACHE_DIR/lock"
    flock 9
    if [[ -f $stamp && -x $ENGINE_ROOT/usr/bin/$binary ]]; then
        exit 0                  # another run fetched it while we waited
    fi

    local address
    address="$(debian_archive_address | head -n1)"
    [[ -n $address ]] || die "found no Debian archive in /etc/apt/sources.list{,.d/}; cannot fetch the engine"

    # Private apt: its own sources list, lists, caches and an empty package status, so that
    # apt resolves against Debian 13 alone and nothing of the system's apt state changes.
    local work
    work="$(mktemp -d "$CACHE_DIR/fetch.XXXXXX")"
    trap 'rm -rf -- "$work"' EXIT
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts" "$work/debs"
    printf 'deb [signed-by=%s] %s %s %s\n' "$DEBIAN_KEYRING" "$address" "$DEBIAN_SUITE" "$DEBIAN_COMPONENT" \
        >"$work/sources.list"
    local -a apt_opts=(
        -o "Dir::Etc::sourcelist=$work/sources.list"
        -o "Dir::Etc::sourceparts=$work/parts"
        -o "Dir::Etc::preferences=/dev/null"
        -o "Dir::Etc::preferencesparts=$work/parts"
        -o "Dir::State::Lists=$work/lists"
        -o "Dir::Cache=$work/cache"
        -o "Dir::State::status=/dev/null"
        -o "APT::Architectures::=$ARCH"
    )
    # As root, apt hands downloads to its unprivileged "_apt" user, which cannot write into
    # our folders; the packages are still checked against the signed release file.
    if (( EUID == 0 )); then
        apt_opts+=(-o "APT::Sandbox::User=root")
    fi

    log "fetching Godot 3 ($flavour) from Debian $DEBIAN_SUITE into ${CACHE_DIR#"$REPO_ROOT/"}/"
    apt-get "${apt_opts[@]}" -q update >&2 || die "apt-get update of the private $DEBIAN_SUITE list failed"

    local -a packages
    mapfile -t packages < <(resolve_packages "${apt_opts[@]}" -- "${roots[@]}")
    (( ${#packages[@]} > 0 )) || die "could not resolve the packages of ${roots[*]}"
    log "downloading ${#packages[@]} packages: ${packages[*]}"
    (cd "$work/debs" && apt-get "${apt_opts[@]}" -q download "${packages[@]}") >&2 \
        || die "apt-get download failed"

    log "unpacking into ${ENGINE_ROOT#"$REPO_ROOT/"}/"
    mkdir -p "$ENGINE_ROOT"
    local deb
    for deb in "$work/debs"/*.deb; do
        dpkg-deb -x "$deb" "$ENGINE_ROOT" || die "could not unpack $(basename "$deb")"
    done

    local version
    version="$(engine_version "$LOADER" --library-path "$LIBRARY_PATH" "$ENGINE_ROOT/usr/bin/$binary")"
    is_supported_version "$version" \
        || die "the fetched $binary reports version '${version:-none}', not 3.5+ (3.x)"

    # The stamp marks a complete fetch: written last, so an interrupted one is redone.
    { echo "$version"; printf '%s\n' "${packages[@]}"; } >"$stamp"
    log "fetched $binary $version"
)

# Use the cached engine of a flavour, fetching it first if needed. Sets ENGINE_CMD/ENGINE_DESC.
use_cached_engine() {
    local flavour=$1 binary=$2
    shift 2
    local stamp="$CACHE_DIR/$flavour.stamp"
    if [[ ! -f $stamp || ! -x $ENGINE_ROOT/usr/bin/$binary ]]; then
        fetch_engine "$flavour" "$binary" "$@"
    fi
    local version
    version="$(head -n1 "$stamp")"
    ENGINE_CMD=("$LOADER" --library-path "$LIBRARY_PATH")
    if [[ -n ${GODOT_SANITIZER_PRELOAD:-} ]]; then
        ENGINE_CMD+=(--preload "$GODOT_SANITIZER_PRELOAD")
    fi
    ENGINE_CMD+=("$ENGINE_ROOT/usr/bin/$binary")
    ENGINE_DESC="$ENGINE_ROOT/usr/bin/$binary ($version, from the cache, run through its own loader)"
}

# --- main ----------------------------------------------------------------------------------

windowed=0
which_only=0
while (( $# > 0 )); do
    case "$1" in
        --windowed) windowed=1; shift ;;
        --which)    which_only=1; shift ;;
        *)          break ;;
    esac
done

ENGINE_CMD=()
ENGINE_DESC=""
cached=0
if (( windowed )); then
    if [[ -n ${GODOT_WINDOWED:-} ]] && try_system_engine "$GODOT_WINDOWED" GODOT_WINDOWED; then :
    elif try_system_engine godot3 PATH; then :
    else use_cached_engine windowed godot3 "${WINDOWED_PACKAGES[@]}"; cached=1
    fi
else
    if [[ -n ${GODOT:-} ]] && try_system_engine "$GODOT" GODOT; then :
    elif try_system_engine godot3-server PATH; then :
    elif try_system_engine godot3 PATH; then :
    else use_cached_engine headless godot3-server "${HEADLESS_PACKAGES[@]}"; cached=1
    fi
fi

if (( which_only )); then
    echo "using engine: $ENGINE_DESC"
    exit 0
fi

echo "using engine: $ENGINE_DESC" >&2
if (( cached && windowed )); then
    # Mesa from the cache must load its own DRI drivers, never the system's.
    export LIBGL_DRIVERS_PATH="$DRI_DIR"
fi
if (( !cached )) && [[ -n ${GODOT_SANITIZER_PRELOAD:-} ]]; then
    export LD_PRELOAD="$GODOT_SANITIZER_PRELOAD${LD_PRELOAD:+ $LD_PRELOAD}"
fi
exec "${ENGINE_CMD[@]}" "$@"
