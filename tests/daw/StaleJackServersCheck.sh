#!/usr/bin/env bash
# jalv's check on a machine whose JACK registry is full of servers killed
# before they cleaned up: JACK keeps eight slots, and a dead server's slot is
# never given back, so no further server starts there. The check must run all
# the same, on a JACK of its own.
# Usage: StaleJackServersCheck.sh JalvCheck.sh's arguments
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

source "$here/HostEnvironment.sh"
# The fixture's registry lives in a /dev/shm of its own, never the machine's:
# where no namespace can be made, the check cannot run.
in_private_shm "${BASH_SOURCE[0]}" "$@"
if [ -z "${KELLWYN_PRIVATE_SHM:-}" ]; then
    echo "SKIP  no mount namespace here: the fixture would fill the machine's JACK registry"
    exit 77
fi

export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
# start_server NAME SECONDS: whether server NAME answers within SECONDS.
start_server() {
    JACK_DEFAULT_SERVER=$1 jackd --no-realtime -d dummy >/dev/null 2>&1 &
    server=$!
    JACK_DEFAULT_SERVER=$1 timeout $(( $2 + 5 )) jack_wait -w -t "$2" >/dev/null 2>&1
}
for slot in 1 2 3 4 5 6 7 8; do
    start_server "killed-$slot" 15 || { echo "FAIL  fixture: JACK server $slot did not start"; exit 1; }
    kill -KILL $server
    wait $server 2>/dev/null
done
if start_server one-more 3; then
    echo "FAIL  fixture: a server still starts beside eight dead ones, so this check shows nothing"
    exit 1
fi
kill -KILL $server 2>/dev/null
# jalv's check makes its own /dev/shm, as it does on any machine.
unset KELLWYN_PRIVATE_SHM
exec bash "$here/JalvCheck.sh" "$@"
