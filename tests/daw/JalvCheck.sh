#!/usr/bin/env bash
# An LV2 plug-in's editor embedded in a real host: jalv's GTK front end, on a
# JACK server of its own (JACK's dummy backend), on the X display it is given.
# The window must show the editor (colours only the editor draws, over large
# areas), and closing the window must quit jalv cleanly, with nothing in its
# output that reads as an error or warning. (jalv's console front end lists
# and sets the controls: JalvConsoleCheck.sh.)
#
# Usage: JalvCheck.sh WORK CHECKER BUNDLE URI TITLE RRGGBB...
#   CHECKER  kellwyn_standalone_check; TITLE: the window title (the plug-in name)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Checks.sh"
source "$here/HostEnvironment.sh"
in_private_shm "${BASH_SOURCE[0]}" "$@"

work=$1 checker=$2 bundle=$3 uri=$4 title=$5
colours=("${@:6}")
log="$work/checks.log"
rm -rf "$work"
mkdir -p "$work"
lv2_environment "$work" "$bundle"

# A server of its own, so that checks running side by side do not meet.
export JACK_DEFAULT_SERVER="kellwyn-$(basename "$work")-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
jackd=$!
{
    if ! timeout 20 jack_wait -w -t 15 >/dev/null 2>&1; then
        check jack FAIL "JACK's dummy server did not start (see $work/jackd.log)"
    else
        timeout 60 "$checker" --close --screenshot "$work/window.ppm" "$(command -v jalv.gtk3)" "$title" "${colours[@]}" -- "$uri" \
            >"$work/jalv.log" 2>&1
        status=$?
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
