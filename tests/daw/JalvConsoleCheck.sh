#!/usr/bin/env bash
# An LV2 plug-in in jalv's console front end (jalv), on a JACK server of its
# own (JACK's dummy backend): jalv lists every input control port with the
# plug-in's default, takes a new value for each ("set SYMBOL VALUE"), lists
# the new values, and lists the meters the plug-in writes ("monitors").
#
# Usage: JalvConsoleCheck.sh WORK TOOL PLUGIN BUNDLE URI [ID=VALUE...]
#   TOOL      kellwyn_daw_check; PLUGIN: the plug-in's key
#   ID=VALUE  the values to set (plain values, as kellwyn-render's --set takes them)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Checks.sh"
source "$here/HostEnvironment.sh"
in_private_shm "${BASH_SOURCE[0]}" "$@"

work=$1 tool=$2 plugin=$3 bundle=$4 uri=$5
settings=("${@:6}")
log="$work/checks.log"
rm -rf "$work"
mkdir -p "$work"
lv2_environment "$work" "$bundle"

# Every input control port but free-wheeling, which jalv keeps to itself.
"$tool" ports "$plugin" | grep -v '^freeWheeling ' >"$work/defaults.txt" || exit 1
"$tool" ports "$plugin" "${settings[@]}" | grep -v '^freeWheeling ' >"$work/settings.txt" || exit 1
commands="controls"$'\n'
while read -r symbol value _; do
    commands+="set $symbol $value"$'\n'
done <"$work/settings.txt"
commands+="controls"$'\n'"monitors"$'\n'

# jalv prints "symbol = value" with six decimals, first for the defaults,
# then for each value set, then for the controls again and the monitors.
# Compares section N of its output (sections are split at the prompts) with
# the expected table.
values_listed() {
    local name=$1 expected=$2 section=$3
    awk -v section="$section" -v name="$name" '
        function magnitude (x) { return x < 0 ? -x : x }
        NR == FNR { want[$1] = $2; count++; next }
        /^> / { n++; sub (/^(> )+/, "") }
        n == section && / = / { got[$1] = $3 }
        END {
            for (symbol in want) {
                if (! (symbol in got)) problems = problems " " symbol " not listed;"
                else if (magnitude (got[symbol] - want[symbol]) > 5e-6 * (magnitude (want[symbol]) > 1 ? magnitude (want[symbol]) : 1))
                    problems = problems " " symbol " = " got[symbol] ", not " want[symbol] ";"
            }
            if (count == 0) problems = " no ports expected"
            if (problems != "") print "CHECK " name " FAIL" problems
            else print "CHECK " name " ok jalv lists all " count " controls" (section == 0 ? " at the plug-in'"'"'s defaults" : " with the values set")
        }' "$expected" "$work/jalv.log"
}

# A server of its own, so that checks running side by side do not meet.
export JACK_DEFAULT_SERVER="kellwyn-$(basename "$work")-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
jackd=$!
{
    if ! timeout 20 jack_wait -w -t 15 >/dev/null 2>&1; then
        check jack FAIL "JACK's dummy server did not start (see $work/jackd.log)"
    else
        printf '%s' "$commands" | timeout 30 jalv -x -n "$(basename "$work")" "$uri" >"$work/jalv.log" 2>&1
        status=$?
        check started "$([ $status -eq 0 ] && echo ok || echo FAIL)" "jalv ran the plug-in and ended with status $status (see $work/jalv.log)"
        values_listed controls "$work/defaults.txt" 0
        # Then one section for "controls", one for each "set", and the list again.
        values_listed set "$work/settings.txt" $(($(wc -l <"$work/settings.txt") + 2))
        if "$tool" expectations "$plugin" | grep -q 'readOnly = true'; then
            missing=""
            for meter in hostmeter gain; do
                grep -qE "^(> )*$meter = " "$work/jalv.log" || missing+=" $meter"
            done
            check monitors "$([ -z "$missing" ] && echo ok || echo FAIL)" "${missing:+not listed by monitors:}${missing:-jalv lists the meters the plug-in writes: hostmeter and gain}"
        fi
    fi
    kill -TERM $jackd 2>/dev/null
    wait $jackd
} >"$log"

verdict "$(basename "$bundle" .lv2).jalv-console" "$log"
