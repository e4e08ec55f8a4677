#!/usr/bin/env bash
# An LV2 plug-in in the command-line LV2 hosts Debian ships, each rendering a
# file with the settings on the plug-in's control ports: lv2apply (lilv's,
# one frame per run()), lv2file (blocks of 512; and with the first factory
# preset, -P) and ecasound (-elv2, blocks of 1024, every port given in order).
# Each file must equal kellwyn-render's at the same settings (or preset) and
# block size, sample for sample. Hosts that offer
# the plug-in little: lv2apply offers no options, lv2file no bounded block
# lengths and its maximum as an 8-byte integer.
#
# Usage: CommandLineHostsCheck.sh WORK TOOL RENDER PLUGIN BUNDLE URI [ID=VALUE...]
#   TOOL      kellwyn_daw_check; RENDER: kellwyn-render; PLUGIN: the plug-in's key
#   ID=VALUE  the settings (plain values, as kellwyn-render's --set takes them)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Checks.sh"
source "$here/HostEnvironment.sh"

work=$1 tool=$2 render=$3 plugin=$4 bundle=$5 uri=$6
settings=("${@:7}")
log="$work/checks.log"
rm -rf "$work"
mkdir -p "$work"
lv2_environment "$work" "$bundle"

# A whole number of every host's blocks (about a second).
input="$work/input.wav"
"$tool" noise "$input" 49152 || exit 1
# The settings on the ports, in port order, and the same numbers in the units
# the renderer takes (the host's switches "enabled", at 1, and "freeWheeling"
# are not parameters).
lv2file_args=() lv2apply_args=() ecasound_chain="-elv2:$uri" render_args=()
while read -r symbol value unit; do
    lv2file_args+=(-p "$symbol:$value")
    lv2apply_args+=(-c "$symbol" "$value")
    ecasound_chain+=",$value"
    case $unit in
        dB | kHz) render_args+=(--set "$symbol=$value$unit") ;;
        on/off) [ "$symbol" != enabled ] && [ "$symbol" != freeWheeling ] && render_args+=(--set "$symbol=$value") ;;
        *) render_args+=(--set "$symbol=$value") ;;
    esac
done < <("$tool" ports "$plugin" "${settings[@]}")

# rendered CHECK BLOCK STATUS [RENDER_ARGUMENT...]: compares the host's file
# (CHECK.wav) with kellwyn-render's at the same settings (or the arguments
# given) and block size.
rendered() {
    local name=$1 block=$2 status=$3 result
    local arguments=("${@:4}")
    [ ${#arguments[@]} -gt 0 ] || arguments=("${render_args[@]}")
    if [ "$status" -ne 0 ] || [ ! -s "$work/$name.wav" ]; then
        check "$name" FAIL "the host ended with status $status (see $work/$name.log)"
    elif ! "$render" "$plugin" "$input" -o "$work/render-$name.wav" --block "$block" -q "${arguments[@]}" >>"$work/render.log" 2>&1; then
        check "$name" FAIL "kellwyn-render failed (see $work/render.log)"
    elif result=$("$tool" compare "$work/$name.wav" "$work/render-$name.wav"); then
        check "$name" ok "renders what kellwyn-render renders with $block-frame blocks at the same settings: $result"
    else
        check "$name" FAIL "against kellwyn-render with $block-frame blocks at the same settings: $result"
    fi
}

# The plug-in's first factory preset, which lv2file applies through the ports.
preset=$("$tool" expectations "$plugin" | sed -n 's/.*presets = { "\([^"]*\)".*/\1/p')

{
    timeout 120 lv2apply -i "$input" -o "$work/lv2apply.wav" "${lv2apply_args[@]}" "$uri" >"$work/lv2apply.log" 2>&1
    rendered lv2apply 1 $?
    timeout 60 lv2file -i "$input" -o "$work/lv2file.wav" -b 512 --ignore-clipping "${lv2file_args[@]}" "$uri" >"$work/lv2file.log" 2>&1
    rendered lv2file 512 $?
    timeout 60 ecasound -q -z:nodb -b:1024 -f:f32_le,2,48000 -i "$input" -f:f32_le,2,48000 -o "$work/ecasound.wav" "$ecasound_chain" \
        >"$work/ecasound.log" 2>&1
    rendered ecasound 1024 $?
    if [ -n "$preset" ]; then
        timeout 60 lv2file -i "$input" -o "$work/lv2file-preset.wav" -b 512 --ignore-clipping -P "$preset" "$uri" >"$work/lv2file-preset.log" 2>&1
        rendered lv2file-preset 512 $? --preset "$preset"
    fi
} >"$log"

verdict "$plugin.LV2.command-line" "$log"
