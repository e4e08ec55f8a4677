#!/usr/bin/env bash
# Every plug-in of one format in Debian's MusE 4.1, on the X display it is
# given, over a JACK server of its own (JACK's dummy backend: MusE's own dummy
# driver finds no timer on a machine without sound hardware and ends):
#   1. MusE's first start scans the plug-ins. VST2: its scan cache must list
#      each binary as a Linux VST effect with the plug-in's name, maker and
#      unique id, two audio inputs and outputs and a control per parameter.
#      LV2 plug-ins are not cached: MusE finds them through lilv at each start,
#      and the project below shows they were found;
#   2. that start opens a project written for MusE: one stereo wave track per
#      plug-in, the plug-in in its rack with the case's settings as MusE keeps
#      them (VST2: every parameter's normalised value; LV2: every control
#      port's value; each by its name). MusE is told to save it (Ctrl+S typed
#      into its window: MusE has no other way), and the saved project must hold
#      each plug-in, switched on, with the settings both in its controls and in
#      the state MusE keeps of it (VST2: the plug-in's chunk; LV2: its state
#      property);
#   3. MusE is started again on the saved project, which it saves again: the
#      plug-ins must come back with the settings (restored from that state,
#      then the controls) and keep them.
#
# Usage: MusECheck.sh WORK TOOL KEY_PRESS FORMAT CASE...
#   TOOL    kellwyn_daw_check; KEY_PRESS: kellwyn_key_press; FORMAT: VST or LV2
#   CASE    KEY|BINARY|CODE|URI|ID=VALUE ...: the plug-in's key, its built
#           binary (VST2) or bundle (LV2), its four-character code, its LV2
#           URI, and the settings (plain values, as kellwyn-render's --set
#           takes them)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/HostEnvironment.sh"
in_private_shm "${BASH_SOURCE[0]}" "$@"
source "$here/Checks.sh"

work=$1 tool=$2 key_press=$3 format=$4
cases=("${@:5}")
project_file="$work/project/check.med"
scan_cache="$work/home/.cache/MusE/MusE/scanner/linux_vst_plugins.scan"
log="$work/checks.log"

rm -rf "$work"
mkdir -p "$work/home/.config/MusE/MusE" "$work/project" "$work/plugins/VST" "$work/plugins/none"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export LADSPA_PATH="$work/plugins/none" DSSI_PATH="$work/plugins/none" VST_PATH="$work/plugins/VST" LXVST_PATH="$work/plugins/VST"

bundles=()
for entry in "${cases[@]}"; do
    IFS='|' read -r _ binary _ <<<"$entry"
    if [ "$format" = LV2 ]; then bundles+=("$binary"); else ln -s "$binary" "$VST_PATH/"; fi
done
lv2_environment "$work" "${bundles[@]}"

# MusE's settings: the plug-in folders above and nothing of the system's, and
# no dialog at start-up (splash screen, tip of the day).
cat >"$HOME/.config/MusE/MusE/MusE-seq.cfg" <<EOF
<?xml version="1.0"?>
<muse version="3.3">
  <configuration>
    <pluginLadspaPathList>$LADSPA_PATH</pluginLadspaPathList>
    <pluginDssiPathList>$DSSI_PATH</pluginDssiPathList>
    <pluginVstsPathList>$work/plugins/none</pluginVstsPathList>
    <pluginLinuxVstsPathList>$VST_PATH</pluginLinuxVstsPathList>
    <pluginLv2PathList>$LV2_PATH</pluginLv2PathList>
    <didYouKnow>0</didYouKnow>
    <showSplashScreen>0</showSplashScreen>
    <warnIfBadTiming>0</warnIfBadTiming>
    <warnOnFileVersions>0</warnOnFileVersions>
    </configuration>
  </muse>
EOF

# Each plug-in's expectations, and its controls as MusE keeps them, by key:
# "name<TAB>value" lines in $work/KEY.controls.
declare -A expected settings codes plugin_of label_of
keys=()
for entry in "${cases[@]}"; do
    IFS='|' read -r key binary code uri values <<<"$entry"
    keys+=("$key")
    settings[$key]=$values codes[$key]=$code
    # shellcheck disable=SC2086   # the settings are words
    expected[$key]=$("$tool" expectations "$key" $values) || exit 1
    name=$(sed -n 's/^    name = "\([^"]*\)",$/\1/p' <<<"${expected[$key]}")
    if [ "$format" = VST ]; then
        # Every parameter but the meters, at its normalised value.
        plugin_of[$key]=$(basename "$binary" .so) label_of[$key]=$name
        awk -F'"' '
            /^    parameters = \{/ { section = "p" } /^    settings = \{/ { section = "s" }
            section == "p" && /\{ id = / && ! /readOnly = true/ { split ($0, f, "normalisedDefault = "); split (f[2], v, ","); value[$2] = v[1]; order[++n] = $2; name[$2] = $4 }
            section == "s" && /\{ id = / { split ($0, f, "normalised = "); split (f[2], v, ","); if ($2 in value) value[$2] = v[1] }
            END { for (i = 1; i <= n; ++i) printf "%s\t%s\n", name[order[i]], value[order[i]] }' \
            <<<"${expected[$key]}" >"$work/$key.controls"
    else
        # Every input control port, by the name lilv gives it.
        plugin_of[$key]=$uri label_of[$key]="$name LV2"
        names=$(lv2info "$uri" | awk '/^\tPort [0-9]+:/ { symbol = "" } /^\t\tSymbol:/ { symbol = $2 }
            /^\t\tName:/ && symbol != "" { $1 = ""; sub (/^ /, ""); print symbol "\t" $0 }')
        # shellcheck disable=SC2086   # the settings are words
        "$tool" ports "$key" $values | while read -r symbol value _; do
            printf '%s\t%s\n' "$(awk -F'\t' -v s="$symbol" '$1 == s { print $2 }' <<<"$names")" "$value"
        done >"$work/$key.controls"
    fi
done

tracks=()
for key in "${keys[@]}"; do tracks+=("$key|${plugin_of[$key]}|${label_of[$key]}|$work/$key.controls"); done
python3 "$here/MusEProject.py" project "$project_file" "$format" "${tracks[@]}" || exit 1

export JACK_DEFAULT_SERVER="kellwyn-$(basename "$work")-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
jackd=$!
muse=""
finish() {
    [ -n "$muse" ] && kill -KILL "$muse" 2>/dev/null && wait "$muse" 2>/dev/null
    kill "$jackd" 2>/dev/null
    wait "$jackd" 2>/dev/null
}
trap finish EXIT

# Each wait below is for an event, looked for every fifth of a second; the
# test's time limit stands for any that never comes.

# start_muse NAME: MusE on the project, until it has loaded it and runs its
# event loop (it says so with its start-up time). A plug-in it cannot find or
# start stops the load in a message box: that fails at once.
start_muse() {
    local output="$work/muse-$1.log"
    muse -j "$project_file" >"$output" 2>&1 &
    muse=$!
    until grep -q 'Total start-up time' "$output"; do
        if ! kill -0 "$muse" 2>/dev/null; then
            check "$1" FAIL "MusE ended while starting (see $output)"
            return 1
        fi
        if grep -q -E 'Plugin not found|Error initializing plugin instance' "$output"; then
            check "$1" FAIL "MusE could not load a plug-in of the project: $(grep -m1 -E 'Plugin not found|Error initializing' "$output")"
            return 1
        fi
        sleep 0.2
    done
}

# save_project NAME: Ctrl+S in MusE's window, then the project file rewritten
# to its end; kept as $work/NAME.med.
save_project() {
    touch -d @0 "$project_file"
    if ! "$key_press" "MusE Project: check" ctrl+s >>"$work/keys.log" 2>&1; then
        check "$1" FAIL "no key press reached MusE's window (see $work/keys.log)"
        return 1
    fi
    until [ "$(stat -c %Y "$project_file")" != 0 ] && [ "$(tail -n 1 "$project_file")" = "  </muse>" ]; do
        if ! kill -0 "$muse" 2>/dev/null; then
            check "$1" FAIL "MusE ended before it saved the project (see $work/muse-$1.log)"
            return 1
        fi
        sleep 0.2
    done
    cp "$project_file" "$work/$1.med"
}

stop_muse() {
    kill -KILL "$muse" 2>/dev/null
    wait "$muse" 2>/dev/null
    muse=""
}

# scanned KEY: MusE's scan cache entry for the plug-in's VST2 binary.
scanned() {
    local key=$1 entry name maker
    entry=$(python3 "$here/MusEProject.py" scan "$scan_cache" "$VST_PATH/${plugin_of[$key]}.so")
    field() { awk -F'\t' -v f="$1" '$1 == f { print $2 }' <<<"$entry"; }
    name=$(sed -n 's/^    name = "\([^"]*\)",$/\1/p' <<<"${expected[$key]}")
    maker=$(sed -n 's/^    maker = "\([^"]*\)",$/\1/p' <<<"${expected[$key]}")
    if [ -z "$entry" ]; then
        check scan FAIL "MusE's scan cache has no entry for $VST_PATH/${plugin_of[$key]}.so"
        return
    fi
    # Type 16 is a Linux VST, class 1 an effect.
    if [ "$(field type)" = 16 ] && [ "$(field class)" = 1 ] && [ -z "$(field fileIsBad)" ]; then
        check scan ok "MusE's scan lists the binary as a Linux VST effect"
    else
        check scan FAIL "MusE's scan lists the binary as type $(field type), class $(field class)$([ -n "$(field fileIsBad)" ] && echo ", a bad file")"
    fi
    if [ "$(field label)|$(field name)|$(field maker)" = "$name|$name|$maker" ]; then
        check name ok "MusE lists $name by $maker"
    else
        check name FAIL "MusE lists label \"$(field label)\", name \"$(field name)\" by \"$(field maker)\", not $name by $maker"
    fi
    local id
    id=$(printf '%d' "0x$(printf '%s' "${codes[$key]}" | od -An -tx1 | tr -d ' \n')")
    check id "$([ "$(field uniqueID)" = "$id" ] && echo ok || echo FAIL)" "MusE shows unique id $(field uniqueID) (the plug-in's code ${codes[$key]} is $id)"
    local parameters
    parameters=$(sed -n '/^    parameters = {/,/^    },/p' <<<"${expected[$key]}" | grep -c '{ id =')
    if [ "$(field inports)|$(field outports)|$(field ctlInports)" = "2|2|$parameters" ]; then
        check ports ok "MusE shows two audio inputs and outputs and $parameters controls"
    else
        check ports FAIL "MusE shows $(field inports) audio inputs, $(field outports) outputs and $(field ctlInports) controls, not 2, 2 and $parameters"
    fi
    local version
    version=$(sed -n 's/^    version = "\([^"]*\)",$/\1/p' <<<"${expected[$key]}")
    check version "$([ "$(field version)" = "$version" ] && echo ok || echo FAIL)" "MusE shows version $(field version) (the plug-in's is $version)"
}

# saved CHECK KEY: the plug-in in the project MusE saved as CHECK: on its
# track, switched on, its controls at the settings, and the state MusE keeps of
# it holding them.
saved() {
    local name=$1 key=$2 report state="$work/$1-$2.state" wrong held
    report=$(python3 "$here/MusEProject.py" plugin "$work/$name.med" "$key" "$work/$key.controls" "$state") ||
        { check "$name" FAIL "cannot read the project MusE saved: $report"; return; }
    if ! grep -q -x -F "found ${plugin_of[$key]} ${label_of[$key]}" <<<"$report"; then
        check "$name" FAIL "the saved project holds no ${plugin_of[$key]} on the track ($(head -n 1 <<<"$report"))"
        return
    fi
    if ! grep -q -x 'on 1' <<<"$report"; then
        check "$name" FAIL "the saved project holds the plug-in switched off"
        return
    fi
    wrong=$(grep '^control ' <<<"$report" | paste -sd ';')
    if [ -n "$wrong" ]; then
        check "$name" FAIL "MusE saved ${wrong//control /}"
        return
    fi
    if [ ! -s "$state" ]; then
        check "$name" FAIL "MusE saved no state of the plug-in"
        return
    fi
    # shellcheck disable=SC2086   # the settings are words
    if held=$("$tool" "$([ "$format" = VST ] && echo holds-state || echo holds)" "$key" "$state" ${settings[$key]} 2>&1); then
        check "$name" ok "MusE saved the plug-in switched on with the $(wc -l <"$work/$key.controls") controls at the settings, and its state holds them"
    else
        check "$name" FAIL "the state MusE saved of the plug-in: $held"
    fi
}

{
    until jack_lsp >/dev/null 2>&1; do
        kill -0 "$jackd" 2>/dev/null || { check jack FAIL "JACK's dummy server did not start (see $work/jackd.log)"; break; }
        sleep 0.2
    done
    if kill -0 "$jackd" 2>/dev/null && start_muse saved && save_project saved; then
        stop_muse
        if start_muse reopened && save_project reopened; then
            stop_muse
        fi
    fi
} >"$log.start"

failed=0
for key in "${keys[@]}"; do
    {
        cat "$log.start"
        [ "$format" = VST ] && scanned "$key"
        [ -e "$work/saved.med" ] && saved saved "$key"
        [ -e "$work/reopened.med" ] && saved reopened "$key"
    } >"$log.$key"
    verdict "$key.$format.muse" "$log.$key" || failed=1
done
exit $failed
