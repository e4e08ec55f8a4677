#!/usr/bin/env bash
# One plug-in, in one format, on one track of a Debian Ardour 7 session, driven
# headless by Ardour's own programs on its dummy audio backend:
#   1. ardour7-lua makes the session (ArdourSession.lua create): inserts the
#      plug-in, checks its class, parameters and values as Ardour shows them,
#      sets the case's settings, records noise through it and saves;
#   2. ardour7-lua reopens the saved session and checks the settings came back;
#   3. ardour7-export renders the saved session to a file (retried when the
#      export tool itself crashes);
#   4. kellwyn-render runs the recorded noise through the plug-in at the same
#      settings, and the two files must agree sample for sample.
#
# Usage: ArdourCheck.sh WORK TOOL RENDER PLUGIN FORMAT ARDOUR_TYPE CHANNELS BINARY LV2_CLASS CHANGES [ID=VALUE...]
#   WORK       a folder of its own (emptied first); it keeps the session and files
#   TOOL       kellwyn_daw_check; RENDER: kellwyn-render
#   FORMAT     VST3, VST or LV2; ARDOUR_TYPE: Ardour's name for it (VST3, LXVST, LV2)
#   CHANNELS   1 (mono track) or 2 (stereo track)
#   BINARY     the built bundle (VST3, LV2) or binary (VST)
#   CHANGES    yes when the settings change the audio, no for a pass-through
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Checks.sh"
source "$here/HostEnvironment.sh"
source "$here/ArdourExport.sh"

work=$1 tool=$2 render=$3 plugin=$4 format=$5 ardour_type=$6 channels=$7 binary=$8 lv2_class=$9 changes=${10}
settings=("${@:11}")
case_id="$plugin.$format.$([ "$channels" = 1 ] && echo mono || echo stereo)"
log="$work/checks.log"

ardour_environment "$work" "$format" "$binary"
: >"$log"

# The cache Ardour's scanner writes is what Ardour loads the plug-in from.
if [ "$format" != LV2 ]; then
    ardour_scan "$format" "$ardour_plugin" >"$work/scan.log" 2>&1 ||
        check scan FAIL "Ardour's $format scanner failed on $(basename "$binary") (see $work/scan.log)" >>"$log"
fi

"$tool" expectations "$plugin" "${settings[@]}" >"$work/expected.lua" || exit 1
cat >"$work/case.lua" <<EOF
return {
    session = "$work/session", facts = "$work/facts.sh", format = "$format", ardourType = "$ardour_type",
    channels = $channels, lv2Class = "$lv2_class", rate = 48000,
    lead = 12000, seconds = 1.0, tail = 12000,   -- samples of silence, seconds of noise, samples of silence
    expected = dofile ("$work/expected.lua"),
}
EOF

for mode in create reopen; do
    timeout 120 ardour7-lua "$here/ArdourSession.lua" "$mode" "$work/case.lua" >"$work/$mode.log" 2>&1
    status=$?
    grep '^CHECK ' "$work/$mode.log" >>"$log"
    [ $status -eq 0 ] || check "session-$mode" FAIL "ardour7-lua ended with status $status (see $work/$mode.log)" >>"$log"
done

exported="$work/exported.wav"
if [ -f "$work/facts.sh" ] && grep -q '^sources=' "$work/facts.sh"; then
    source "$work/facts.sh"
    if ! export_session "$work/session" check; then
        check export FAIL "no good export in $attempt attempts: $(tail -1 "$work/export-faults.log")" >>"$log"
    else
        check export ok "exported in $attempt attempt(s)$([ "$attempt" -gt 1 ] && echo "; Ardour's earlier ones: $(paste -sd ';' "$work/export-faults.log")")" >>"$log"
        if result=$(render_and_compare); then
            check audio ok "Ardour's export $result" >>"$log"
        else
            check audio FAIL "Ardour's export $result" >>"$log"
        fi
        "$tool" stage "$work/timeline.wav" "$position" "$total" "$start" "$length" "${sources[@]}"
        if "$tool" compare "$exported" "$work/timeline.wav" >/dev/null; then
            check audio-changed "$([ "$changes" = no ] && echo ok || echo FAIL)" "the export equals the recorded input" >>"$log"
        else
            check audio-changed "$([ "$changes" = yes ] && echo ok || echo FAIL)" "the export differs from the recorded input" >>"$log"
        fi
    fi
fi

verdict "$case_id" "$log"
