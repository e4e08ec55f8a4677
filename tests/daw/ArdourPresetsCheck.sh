#!/usr/bin/env bash
# One plug-in's factory presets in Ardour's preset menu, in a session of
# Debian's Ardour 7 on its dummy backend (ArdourPresets.lua): each preset is
# listed, from the LV2 bundle or from the .vstpreset files in the user's VST3
# preset folder, and loading it sets the plug-in's values.
#
# Usage: ArdourPresetsCheck.sh WORK TOOL PLUGIN FORMAT BINARY URI PRESETS
#   WORK     a folder of its own (emptied first); it keeps the session and logs
#   TOOL     kellwyn_daw_check; PLUGIN: the plug-in's key
#   FORMAT   LV2 or VST3; BINARY: the built bundle (LV2) or the binary in it (VST3)
#   URI      its LV2 URI; PRESETS: the folder of its .vstpreset files
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Checks.sh"
source "$here/HostEnvironment.sh"

work=$1 tool=$2 plugin=$3 format=$4 binary=$5 uri=$6 presets=$7
log="$work/checks.log"

ardour_environment "$work" "$format" "$binary"
: >"$log"
"$tool" expectations "$plugin" >"$work/expected.lua" || exit 1
if [ "$format" = LV2 ]; then
    arguments=("$uri" "$binary" "$work/expected.lua")
else
    # Where a VST3 host looks for a user's presets: <maker>/<plug-in name>.
    mkdir -p "$HOME/.vst3/presets/$(basename "$(dirname "$presets")")"
    ln -s "$presets" "$HOME/.vst3/presets/$(basename "$(dirname "$presets")")/"
    ardour_scan "$format" "$ardour_plugin" >"$work/scan.log" 2>&1 ||
        check scan FAIL "Ardour's $format scanner failed on $(basename "$binary") (see $work/scan.log)" >>"$log"
    arguments=("$work/expected.lua")
fi
timeout 120 ardour7-lua "$here/ArdourPresets.lua" "$work/session" "$format" "${arguments[@]}" >"$work/presets.log" 2>&1
status=$?
grep '^CHECK ' "$work/presets.log" >>"$log"
[ $status -eq 0 ] || check session FAIL "ardour7-lua ended with status $status (see $work/presets.log)" >>"$log"

verdict "$plugin.$format.presets" "$log"
