#!/usr/bin/env bash
# An LV2 plug-in's editor embedded in a real host: jalv's GTK front end, on a
# JACK server of its own (JACK's dummy backend), on the X display it is given.
# The window must show the editor (colours only the editor draws, over large
# areas), jalv must get every parameter's value from the plug-in (it asks
# with patch:Get when it opens the editor; its dump of what passes between
# plug-in and editor shows the answers), and closing the window must quit
# jalv cleanly, with nothing in its output that reads as an error or warning.
#
# Usage: JalvCheck.sh WORK CHECKER TOOL PLUGIN BUNDLE URI TITLE RRGGBB...
#   CHECKER  kellwyn_standalone_check; TOOL: kellwyn_daw_check
#   PLUGIN   the plug-in's key; TITLE: the window title (the plug-in name)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Checks.sh"
source "$here/HostEnvironment.sh"
in_private_shm "${BASH_SOURCE[0]}" "$@"

work=$1 checker=$2 tool=$3 plugin=$4 bundle=$5 uri=$6 title=$7
colours=("${@:8}")
log="$work/checks.log"
rm -rf "$work"
mkdir -p "$work"
lv2_environment "$work" "$bundle"

# Every parameter's default (the kellwyn_daw_check table) against the values
# in the patch:Set messages of jalv's dump, "<property> <value>" a line; a
# read-only meter's value is whatever it reads.
values_received() {
    local expected received asked
    expected=$("$tool" expectations "$plugin" | sed -n 's/.*{ id = "\([^"]*\)".*, default = \([^,]*\),.*readOnly = \([a-z]*\).*/\1 \2 \3/p')
    received=$(awk -v prefix="<$uri:" '
        /patch:property/ { property = $2; sub (prefix, "", property); sub (/>$/, "", property) }
        /patch:value/ && property != "" { split ($0, quoted, "\""); print property, quoted[2]; property = "" }' "$work/jalv.log")
    asked=$(grep -c 'a patch:Get' "$work/jalv.log")
    awk -v asked="$asked" '
        function magnitude (x) { return x < 0 ? -x : x }
        NR == FNR { want[$1] = $2; meter[$1] = $3 == "true"; next }
        { got[$1] = $2 }
        END {
            for (id in want) {
                count++
                if (! (id in got)) problems = problems " no value for " id ";"
                else if (! meter[id] && magnitude (got[id] - want[id]) > 1e-6 * (magnitude (want[id]) > 1 ? magnitude (want[id]) : 1))
                    problems = problems " " id " is " got[id] ", not " want[id] ";"
            }
            if (count == 0) problems = " no parameters expected"
            if (problems != "") { print "CHECK values FAIL" problems; exit }
            print "CHECK values ok jalv asked " asked " time(s) (patch:Get) and got the values of all " count " parameters"
        }' <(echo "$expected") <(echo "$received")
}

# A server of its own, so that checks running side by side do not meet.
export JACK_DEFAULT_SERVER="kellwyn-$(basename "$work")-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
jackd=$!
{
    if ! timeout 20 jack_wait -w -t 15 >/dev/null 2>&1; then
        check jack FAIL "JACK's dummy server did not start (see $work/jackd.log)"
    else
        timeout 60 "$checker" --close --screenshot "$work/window.ppm" "$(command -v jalv.gtk3)" "$title" "${colours[@]}" -- -d "$uri" \
            >"$work/jalv.log" 2>&1
        status=$?
        values_received
        if grep -q 'shows the editor' "$work/jalv.log"; then
            check editor ok "$(grep -m1 'shows the editor' "$work/jalv.log") (screenshot: $work/window.ppm)"
        else
            check editor FAIL "$(grep -m1 'FAILED' "$work/jalv.log") (screenshot: $work/window.ppm)"
        fi
        check quit "$([ $status -eq 0 ] && echo ok || echo FAIL)" \
            "$([ $status -eq 0 ] && echo "closing the window quit jalv cleanly" || grep -m1 'FAILED' "$work/jalv.log")"
        problems=$(grep -i -E 'error|critical|warning|fail' "$work/jalv.log" | grep -v '^FAILED' | head -3 | paste -sd '|')
        check output "$([ -z "$problems" ] && echo ok || echo FAIL)" "${problems:-no error or warning from jalv or the plug-in}"
    fi
    kill -TERM $jackd 2>/dev/null
    wait $jackd
} >"$log"

verdict "$(basename "$bundle" .lv2).jalv" "$log"
