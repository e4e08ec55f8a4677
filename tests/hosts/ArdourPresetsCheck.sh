#!/usr/bin/env bash
# Runs ArdourPresets.lua in Debian's Ardour (ardour7-lua, on its dummy audio
# backend) on built LV2 bundles: Ardour lists every preset of each bundle and
# loading one gives the plug-in the preset's state. Ardour's settings and the
# session go to a temporary folder, removed afterwards.
# Usage: ArdourPresetsCheck.sh URI BUNDLE [URI BUNDLE ...]
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
arguments=()
lv2_path=()
while [ $# -ge 2 ]; do
    bundle=$(cd "$2" && pwd)
    arguments+=("$1" "$bundle")
    lv2_path+=("$(dirname "$bundle")")
    shift 2
done
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    LV2_PATH="$(IFS=:; echo "${lv2_path[*]}")" \
    ardour7-lua "$(dirname "${BASH_SOURCE[0]}")/ArdourPresets.lua" "$work/session" "${arguments[@]}"
