#!/usr/bin/env bash
# One plug-in in one format in Debian's Qtractor 0.9, on the X display it is
# given, over a JACK server of its own (dummy backend, 48 kHz, 4096-frame
# cycles, long enough that a loaded machine seldom misses one):
#   1. a session written for Qtractor (one stereo audio track holding the test
#      material, the plug-in on it with the case's settings) is opened; Qtractor
#      saves it (SIGUSR1), and the saved session must hold the plug-in, switched
#      on, with the settings;
#   2. the session is played and recorded through JACK (kellwyn_jack_recorder
#      starts the transport, which Qtractor follows), and the recording must
#      equal kellwyn-render's at the same settings and block size, sample for
#      sample;
#   3. Qtractor is quit, the saved session reopened, saved again (the values
#      must hold) and played and recorded again (the audio must hold).
# Qtractor will not start its engine without an ALSA sequencer. Where the
# machine has none (no /dev/snd/seq), the check preloads a stand-in
# (kellwyn_alsa_sequencer_stand_in: a sequencer with no other client, so no
# MIDI comes or goes) and says so.
#
# Qtractor puts a short fade on each end of a clip, so the material has a
# second of silence on each side, and the recording covers the material and
# none of the fades.
#
# Usage: QtractorCheck.sh WORK TOOL RENDER RECORDER STAND_IN KEY FORMAT BINARY URI ID=VALUE...
#   TOOL: kellwyn_daw_check; RENDER: kellwyn-render; RECORDER:
#   kellwyn_jack_recorder; STAND_IN: the sequencer stand-in library; FORMAT:
#   LV2 or VST; BINARY: the VST2 binary or the LV2 bundle; the settings as
#   plain values, as kellwyn-render's --set takes them.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/HostEnvironment.sh"
in_private_shm "${BASH_SOURCE[0]}" "$@"
source "$here/Checks.sh"

work=$1 tool=$2 render=$3 recorder=$4 stand_in=$5 key=$6 format=$7 binary=$8 uri=$9
settings=("${@:10}")
rate=48000 block=4096
material=$((2 * rate)) margin=$rate
total=$((material + 2 * margin))
log="$work/checks.log"

rm -rf "$work"
mkdir -p "$work/home" "$work/session" "$work/plugins/VST" "$work/plugins/none"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export LADSPA_PATH="$work/plugins/none" DSSI_PATH="$work/plugins/none" VST_PATH="$work/plugins/VST"
if [ "$format" = LV2 ]; then
    lv2_environment "$work" "$binary"
    plugin_file=$uri
else
    lv2_environment "$work"
    ln -s "$binary" "$VST_PATH/"
    plugin_file="$VST_PATH/$(basename "$binary")"
fi

preload=()
if [ ! -e /dev/snd/seq ]; then
    preload=(env "LD_PRELOAD=$stand_in")
    check sequencer ok "no ALSA sequencer on this machine (no /dev/snd/seq): Qtractor runs with the stand-in, with no MIDI in or out"
fi

# The material: a second of silence, two seconds of the test signal, a second
# of silence; and what the plug-in must make of it.
"$tool" noise "$work/signal.wav" $material &&
    "$tool" stage "$work/session/material.wav" $margin $total 0 $material "$work/signal.wav" || exit 1
set_options=()
for setting in "${settings[@]}"; do set_options+=(--set "$setting"); done
"$render" "$key" "$work/session/material.wav" -o "$work/rendered.wav" --block $block --bits float -q "${set_options[@]}" >"$work/render.log" 2>&1 ||
    { echo "kellwyn-render failed (see $work/render.log)"; exit 1; }

# The plug-in's values for the settings, as Qtractor keeps them: "index value"
# per line. LV2: each input control port's value, by the port's index. VST2:
# each parameter's normalised value, by its index, the read-only ones aside.
if [ "$format" = LV2 ]; then
    indices=$(LV2_PATH=$LV2_PATH lv2info "$uri" | awk '/^\tPort [0-9]+:/ { index_ = $2; sub (/:/, "", index_) } /^\t\tSymbol:/ { print $2, index_ }')
    values=$("$tool" ports "$key" "${settings[@]}" | while read -r symbol value _; do
        printf '%s %s\n' "$(awk -v s="$symbol" '$1 == s { print $2 }' <<<"$indices")" "$value"
    done) || exit 1
else
    values=$("$tool" expectations "$key" "${settings[@]}" | awk -F'"' '
        /^    parameters = \{/ { section = "p" } /^    settings = \{/ { section = "s" }
        section == "p" && /\{ id = / { split ($0, f, "normalisedDefault = "); split (f[2], v, ","); value[$2] = v[1]; order[n++] = $2; readOnly[$2] = ($0 ~ /readOnly = true/) }
        section == "s" && /\{ id = / { split ($0, f, "normalised = "); split (f[2], v, ","); value[$2] = v[1] }
        END { for (i = 0; i < n; ++i) if (! readOnly[order[i]]) print i, value[order[i]] }') || exit 1
fi

params=$(while read -r index value; do printf '      <param index="%s">%s</param>\n' "$index" "$value"; done <<<"$values")
cat >"$work/session/check.qts" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session version="0.9.31" name="check">
 <properties>
  <directory>$work/session</directory>
  <sample-rate>$rate</sample-rate>
 </properties>
 <tracks>
  <track type="audio" name="Material">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <state>
    <mute>0</mute><solo>0</solo><record>0</record><monitor>0</monitor><gain>1</gain><panning>0</panning>
   </state>
   <clips>
    <clip name="material">
     <properties>
      <name>material</name><start>0</start><offset>0</offset><length>$total</length>
      <gain>1</gain><panning>0</panning><fade-in type="Linear">0</fade-in><fade-out type="Linear">0</fade-out>
     </properties>
     <audio-clip><filename>material.wav</filename></audio-clip>
    </clip>
   </clips>
   <plugins>
    <plugin type="$format">
     <filename>$plugin_file</filename>
     <index>0</index>
     <activated>1</activated>
     <params>
$params
     </params>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
EOF

jackd --no-realtime -d dummy -r $rate -p $block >"$work/jackd.log" 2>&1 &
jackd=$!
qtractor=""
finish() {
    [ -n "$qtractor" ] && kill -KILL "$qtractor" 2>/dev/null && wait "$qtractor" 2>/dev/null
    kill "$jackd" 2>/dev/null
    wait "$jackd" 2>/dev/null
}
trap finish EXIT

# Each wait below is for an event; the test's time limit stands for any that
# never comes.
until jack_lsp >/dev/null 2>&1; do sleep 0.2; done

# open NAME: starts Qtractor on the session, waits until its master outputs
# are connected (the session is loaded and running), then has it save the
# session and waits for the file to be written.
open_session() {
    local session="$work/session/check.qts" stamp
    "${preload[@]}" qtractor "$session" >>"$work/qtractor.log" 2>&1 &
    qtractor=$!
    until jack_lsp -c 2>/dev/null | awk '/^Qtractor:Master\/out_2$/ { found = 1; next } found && /system:playback_2/ { ok = 1 } /^[^ ]/ { found = 0 } END { exit ! ok }'; do
        kill -0 "$qtractor" 2>/dev/null || { check "$1" FAIL "Qtractor ended before its engine ran (see $work/qtractor.log)"; return 1; }
        sleep 0.2
    done
    touch -d @0 "$session"
    kill -USR1 "$qtractor"
    until [ "$(stat -c %Y "$session")" != 0 ]; do sleep 0.2; done
    cp "$session" "$work/$1.qts"
}

# The session is saved already: Qtractor is stopped without asking it.
close_session() {
    kill -KILL "$qtractor" 2>/dev/null
    wait "$qtractor" 2>/dev/null
    qtractor=""
}

# saved_values CHECK: the plug-in in the saved session, switched on, with the values.
saved_values() {
    local saved="$work/$1.qts" plugin wrong
    plugin=$(awk '/<plugin type=/ { inside = 1 } inside { print } /<\/plugin>/ { inside = 0 }' "$saved")
    if ! grep -q "<filename>$plugin_file</filename>" <<<"$plugin"; then
        check "$1" FAIL "the saved session holds no $format plug-in $plugin_file: Qtractor did not load it (see $work/qtractor.log)"
        return
    fi
    if ! grep -q '<activated>1</activated>' <<<"$plugin"; then
        check "$1" FAIL "the saved session holds the plug-in switched off"
        return
    fi
    # Qtractor writes each value to six significant digits.
    wrong=$(while read -r index value; do
        got=$(sed -n "s|.*<param [^>]*index=\"$index\"[^>]*>\([^<]*\)</param>.*|\1|p" <<<"$plugin")
        awk -v i="$index" -v want="$value" -v got="$got" 'BEGIN {
            d = want - got; if (d < 0) d = -d; w = want < 0 ? -want : want
            if (got == "" || d > 1e-5 * (w > 1 ? w : 1)) printf "parameter %s is %s, not %s; ", i, (got == "" ? "missing" : got), want }'
    done <<<"$values")
    if [ -z "$wrong" ]; then
        check "$1" ok "Qtractor saved the plug-in switched on with the $(wc -l <<<"$values") values of the settings"
    else
        check "$1" FAIL "Qtractor saved $wrong"
    fi
}

# recorded CHECK: the session played and recorded, against kellwyn-render's
# render. A take that missed a cycle and shows it is played again.
recorded() {
    local take result status
    for take in 1 2 3 4 5; do
        result=$("$recorder" "$work/$1.wav" $margin $material Qtractor:Master/out_1 Qtractor:Master/out_2 2>&1)
        status=$?
        echo "take $take of $1: $result" >>"$work/takes.log"
        [ $status -eq 0 ] || [ $status -eq 3 ] || { check "$1" FAIL "the recorder failed: $result"; return; }
        if compared=$("$tool" compare "$work/$1.wav" "$work/rendered.wav" $margin); then
            check "$1" ok "Qtractor's playback equals kellwyn-render's at ${block}-frame blocks: $compared (take $take; $result)"
            return
        fi
        [ $status -eq 3 ] || break
    done
    check "$1" FAIL "Qtractor's playback against kellwyn-render's at ${block}-frame blocks: $compared ($result)"
}

{
    if open_session saved; then
        saved_values saved
        recorded audio
        close_session
        if open_session reopened; then
            saved_values reopened
            recorded audio-reopened
            close_session
        fi
    fi
} >"$log"

verdict "$key.$format.qtractor" "$log"
