#!/usr/bin/env bash
# One LV2 plug-in's factory presets in Ardour's preset menu, in a session of
# Debian's Ardour 7 on its dummy backend (ArdourPresets.lua): each preset of
# the bundle is listed, and loading it leaves the plug-in with its state.
#
# Usage: ArdourPresetsCheck.sh WORK PLUGIN URI BUNDLE
#   WORK     a folder of its own (emptied first); it keeps the session and logs
#   PLUGIN   the plug-in's key; URI: its LV2 URI; BUNDLE: the built bundle
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Checks.sh"
source "$here/HostEnvironment.sh"

work=$1 plugin=$2 uri=$3 bundle=$4
log="$work/checks.log"

ardour_environment "$work" LV2 "$bundle"
timeout 120 ardour7-lua "$here/ArdourPresets.lua" "$work/session" "$uri" "$bundle" >"$work/presets.log" 2>&1
status=$?
grep '^CHECK ' "$work/presets.log" >"$log"
[ $status -eq 0 ] || check session FAIL "ardour7-lua ended with status $status (see $work/presets.log)" >>"$log"

verdict "$plugin.LV2.presets" "$log"
