#!/usr/bin/env bash
# Checks that a GDNative library exports exactly the engine's three entry
# points and nothing else.
set -euo pipefail
lib=${1:?usage: check_exports.sh LIBRARY}
expected=$'godot_gdnative_init\ngodot_gdnative_terminate\ngodot_nativescript_init'
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [[ "$actual" != "$expected" ]]; then
    echo "FAIL exports of $lib"
    echo "  expected: $(echo $expected)"
    echo "  got:      $(echo $actual)"
    exit 1
fi
echo "ok: $lib exports exactly: $(echo $actual)"
