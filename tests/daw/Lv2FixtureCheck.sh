#!/usr/bin/env bash
# A session and a user preset saved with the suite's LV2 builds before their
# control ports (tests/daw/fixtures: fc939b4, parameters as LV2 properties),
# opened in Debian's Ardour 7 with today's build of the plug-in:
#   1. the session reopens, and saved again it holds the values it was saved
#      with; its export equals kellwyn-render at those values;
#   2. a copy of the session with every control of the plug-in set to its
#      default, then the user preset loaded: the same.
# Ardour keeps no value for the plug-in's parameters in such a session (they
# were not ports): the plug-in's own state brings them back, and the ports,
# which sit at their defaults, leave them (kit/lv2/Plugin.h).
#
# Usage: Lv2FixtureCheck.sh WORK TOOL RENDER PLUGIN BUNDLE FIXTURE
#   FIXTURE  the plug-in's folder in tests/daw/fixtures
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Checks.sh"
source "$here/HostEnvironment.sh"
source "$here/ArdourExport.sh"

work=$1 tool=$2 render=$3 plugin=$4 bundle=$5 fixture=$6
read -r -a settings <<<"$(sed -n "s/^$plugin *| *//p" "$here/fixtures/Fixtures.txt")"
log="$work/checks.log"
ardour_environment "$work" LV2 "$bundle"
# The user's own presets, where LV2 hosts look for them.
mkdir -p "$HOME/.lv2"
cp -r "$fixture/preset/"* "$HOME/.lv2/"
export LV2_PATH="$HOME/.lv2:$LV2_PATH"
: >"$log"
"$tool" expectations "$plugin" "${settings[@]}" >"$work/expected.lua" || exit 1

for mode in session preset; do
    rm -rf "${work:?}/$mode"
    cp -r "$fixture/session" "$work/$mode"
    cat >"$work/$mode.lua" <<EOF_CASE
return { session = "$work/$mode", facts = "$work/$mode-facts.sh", expected = dofile ("$work/expected.lua") }
EOF_CASE
    timeout 120 ardour7-lua "$here/Lv2FixtureSession.lua" "$mode" "$work/$mode.lua" >"$work/$mode.log" 2>&1
    status=$?
    grep '^CHECK ' "$work/$mode.log" | sed "s/^CHECK \([^ ]*\)/CHECK $mode-\1/" >>"$log"
    [ $status -eq 0 ] || check "$mode-lua" FAIL "ardour7-lua ended with status $status (see $work/$mode.log)" >>"$log"
    [ -f "$work/$mode-facts.sh" ] || continue

    state_dir=$(sed -n 's/.*<lv2 [^>]*state-dir="\([^"]*\)".*/\1/p' "$work/$mode/fixture.ardour" | head -1)
    state=$(ls "$work/$mode/plugins/"*/"$state_dir/state.ttl" 2>/dev/null | head -1)
    if result=$("$tool" holds "$plugin" "${state:-missing}" "${settings[@]}"); then
        check "$mode-values" ok "saved again, $result" >>"$log"
    else
        check "$mode-values" FAIL "saved again: $result" >>"$log"
    fi

    source "$work/$mode-facts.sh"
    exported="$work/$mode-exported.wav"
    if ! export_session "$work/$mode" fixture; then
        check "$mode-export" FAIL "no good export in $attempt attempts: $(tail -1 "$work/export-faults.log")" >>"$log"
    elif result=$(render_and_compare); then
        check "$mode-audio" ok "Ardour's export $result" >>"$log"
    else
        check "$mode-audio" FAIL "Ardour's export $result" >>"$log"
    fi
done

verdict "$plugin.LV2.fixture" "$log"
