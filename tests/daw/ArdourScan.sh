#!/usr/bin/env bash
# What Debian Ardour 7's own scanner reads from a built VST3 or VST2 binary:
# name, vendor, category, version, audio inputs and outputs, and for VST2 the
# unique id (the plug-in code).
#
# Usage: ArdourScan.sh WORK PLUGIN FORMAT BINARY NAME MAKER VERSION CATEGORY INPUTS OUTPUTS CODE
#   CATEGORY  what Ardour shows: the VST3 sub-categories joined by "|", its word for the VST2 category
#   INPUTS    the input channel counts allowed, e.g. "2" or "1 2"
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Checks.sh"
source "$here/HostEnvironment.sh"

work=$1 plugin=$2 format=$3 binary=$4 name=$5 maker=$6 version=$7 category=$8 inputs=$9 outputs=${10} code=${11}
log="$work/checks.log"
ardour_environment "$work" "$format" "$binary"

entry=$(ardour_scan "$format" "$ardour_plugin" 2>&1 | grep -E '<VST[23]Info ')
echo "$entry" >"$work/scan.log"
code_number() {   # a four-character code as the number VST2 hosts see
    local i number=0
    for i in 0 1 2 3; do number=$((number * 256 + $(printf '%d' "'${1:i:1}"))); done
    echo $number
}
attribute() { sed -n "s/.* $1=\"\([^\"]*\)\".*/\1/p" <<<"$entry"; }
expect() {   # expect NAME SHOWN ALLOWED...
    local shown=$2 allowed
    for allowed in "${@:3}"; do
        [ "$shown" = "$allowed" ] && { check "$1" ok "\"$shown\""; return; }
    done
    check "$1" FAIL "Ardour's scanner shows \"$shown\", expected \"${*:3}\""
}

{
    if [ -z "$entry" ]; then
        check scan FAIL "Ardour's $format scanner found no plug-in in $(basename "$binary")"
    else
        expect name "$(attribute name)" "$name"
        expect category "$(attribute category)" "$category"
        # shellcheck disable=SC2086   # the allowed counts are words
        expect inputs "$(attribute n_inputs)" $inputs
        expect outputs "$(attribute n_outputs)" "$outputs"
        if [ "$format" = VST3 ]; then
            expect vendor "$(attribute vendor)" "$maker"
            expect version "$(attribute version)" "$version"
        else
            expect vendor "$(attribute creator)" "$maker"
            expect unique-id "$(attribute id)" "$(code_number "$code")"
        fi
    fi
} >"$log"

verdict "$plugin.$format" "$log"
