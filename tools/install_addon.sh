#!/usr/bin/env bash
# Installs the addon into a Godot project the way a user would: the files of
# addons/player_controller/ and the built library in its bin/ folder.
#
#   tools/install_addon.sh PROJECT_DIR      (build the library first)
#
# PLAYER_CONTROLLER_LIB names another library file to install (the sanitizer build's, say);
# by default build/lib/libplayer_controller.so.
#
# The library is copied under a temporary name and moved into place, so an engine
# that has the former library loaded at this moment keeps its own file.
set -euo pipefail

ROOT="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/.." && pwd -P)"
project=${1:?usage: install_addon.sh PROJECT_DIR}
library="${PLAYER_CONTROLLER_LIB:-$ROOT/build/lib/libplayer_controller.so}"
[[ -f $library ]] || { echo "install_addon.sh: $library is missing; run make first" >&2; exit 1; }

target="$project/addons/player_controller"
mkdir -p "$target/bin"
cp -- "$ROOT"/addons/player_controller/*.gdnlib "$ROOT"/addons/player_controller/*.gdns "$target/"
cp -- "$library" "$target/bin/.libplayer_controller.so.new"
mv -f -- "$target/bin/.libplayer_controller.so.new" "$target/bin/libplayer_controller.so"
