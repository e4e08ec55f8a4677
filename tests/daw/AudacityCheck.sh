#!/usr/bin/env bash
# Every plug-in of one format in Debian's Audacity 3.2, on the X display it is
# given, driven through Audacity's scripting module (mod-script-pipe):
#   1. a first start scans the plug-ins, each validated in a child process of
#      Audacity's; its registry must list each enabled and valid, with its name,
#      maker and version (the scripting pipe does not answer in such a start:
#      the child takes it). That start ends when the registry, which Audacity
#      writes once it has validated every new plug-in, lists them all;
#   2. a second start applies each plug-in to a stereo 48 kHz file
#      - with the case's settings as a user preset in the form Audacity saves
#        for the format (VST2: the plug-in's state; LV2: the control ports),
#      - with its first factory preset, chosen by name,
#      - for VST2 also with the settings as parameter values, the form Audacity
#        saves for VST2 plug-ins that keep no state of their own (where the
#        settings change the audio: only then can the export show them),
#      and exports the result; each export must equal kellwyn-render's at the
#      same settings, rate and block size (Audacity processes in blocks of 8192);
#   3. where the settings make the plug-in's output depend on the rate, the
#      same samples rendered at 44.1 kHz must differ from the export: the
#      plug-in ran at the project's 48 kHz, which Audacity sets only after it
#      has switched a VST2 plug-in on.
# Effects applied by script push no undo step, so the file is imported again
# for each case. Audacity names its scripting pipe after the user alone: runs
# take turns, through a lock.
#
# Usage: AudacityCheck.sh WORK TOOL RENDER FORMAT CASE...
#   TOOL    kellwyn_daw_check; RENDER: kellwyn-render; FORMAT: VST or LV2
#   CASE    KEY|BINARY|CODE|URI|CHANGES|ID=VALUE ...: the plug-in's key, its
#           built binary (VST2) or bundle (LV2), its four-character code, its
#           LV2 URI, "yes" when the settings change the audio, and the settings
#           (plain values, as kellwyn-render's --set takes them)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Audacity searches the system's LV2 folder and its own Nyquist plug-ins
# whatever paths it is given, and its first start validates every plug-in it
# has not seen, one at a time: with Debian's LV2 plug-ins installed that start
# takes minutes. The check runs again in a mount namespace of its own, where
# those folders hold nothing but the LV2 vocabularies that lv2-dev installs
# there (see hide_system_plugins). Where no namespace can be made, it goes on
# as it is: the first start is only slower.
if [ -z "${KELLWYN_PRIVATE_PLUGIN_FOLDERS:-}" ]; then
    unshare=(unshare --mount)
    [ "$(id -u)" -eq 0 ] || unshare+=(--map-root-user)
    if "${unshare[@]}" true 2>/dev/null; then
        KELLWYN_PRIVATE_PLUGIN_FOLDERS=1 exec "${unshare[@]}" bash "${BASH_SOURCE[0]}" "$@"
    fi
fi

source "$here/Checks.sh"
source "$here/HostEnvironment.sh"

work=$1 tool=$2 render=$3 format=$4
cases=("${@:5}")
block=8192
frames=$((6 * block))
module=/usr/lib/audacity/modules/mod-script-pipe.so
pipe_to=/tmp/audacity_script_pipe.to.$(id -u)
pipe_from=/tmp/audacity_script_pipe.from.$(id -u)

rm -rf "$work"
mkdir -p "$work/plugins/VST" "$work/plugins/none" "$work/home/.config/audacity" "$work/temp"

# In the check's own mount namespace: the system's LV2 folder shows copies of
# the LV2 vocabularies alone, and Audacity's Nyquist folder nothing.
hide_system_plugins() {
    [ -n "${KELLWYN_PRIVATE_PLUGIN_FOLDERS:-}" ] || return 0
    local nyquist=/usr/share/audacity/plug-ins
    mkdir -p "$work/system/lv2" "$work/system/none"
    # shellcheck disable=SC2046   # one bundle per line, no spaces
    cp -r -L $(dpkg -L lv2-dev | grep -E '^/usr/lib/lv2/[^/]+\.lv2$') "$work/system/lv2/" &&
        mount --bind "$work/system/lv2" /usr/lib/lv2 &&
        { [ ! -d "$nyquist" ] || mount --bind "$work/system/none" "$nyquist"; }
}
hide_system_plugins || { echo "cannot hide the system's plug-in folders from Audacity"; exit 1; }
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export VST_PATH="$work/plugins/VST" LADSPA_PATH="$work/plugins/none" DSSI_PATH="$work/plugins/none"
config="$HOME/.config/audacity"
log="$work/checks.log"

bundles=()
for entry in "${cases[@]}"; do
    IFS='|' read -r _ binary _ <<<"$entry"
    if [ "$format" = LV2 ]; then bundles+=("$binary"); else ln -s "$binary" "$VST_PATH/"; fi
done
lv2_environment "$work" "${bundles[@]}"

"$tool" noise "$work/input.wav" $frames || exit 1

# A fresh preferences file for each start: the scripting module enabled (with
# the module file's time, or Audacity takes it for a new module and leaves it
# off), no splash screen, 48 kHz projects, exports as 32-bit float WAV, and
# temporary files of its own (no crash recovery from an earlier start).
write_preferences() {
    rm -rf "$work/temp"/*
    cat >"$config/audacity.cfg" <<EOF
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe=$module
[ModuleDateTime]
mod-script-pipe=$(date -r "$module" +%Y-%m-%dT%H:%M:%S)
[GUI]
ShowSplashScreen=0
[SamplingRate]
DefaultProjectSampleRate=48000
[Directories]
TempDir=$work/temp
[FileFormats]
ExportFormat_SF1=65542
[FileFormats/ExportFormat_SF1_Type]
WAV_10000=6
EOF
}

start_audacity() {
    write_preferences
    rm -f "$pipe_to" "$pipe_from"
    audacity </dev/null >>"$work/audacity.log" 2>&1 &
    audacity_pid=$!
}

# Quits Audacity, and any validation child it left (by parent, not by name).
stop_audacity() {
    pkill -KILL -P "$audacity_pid" 2>/dev/null
    kill "$audacity_pid" 2>/dev/null
    wait "$audacity_pid" 2>/dev/null
}

# wait_for COMMAND...: runs the command until it succeeds; fails if Audacity
# has ended meanwhile. No clock: a loaded machine only makes it slower, and
# the test's time limit stands for an event that never comes.
wait_for() {
    until "$@"; do
        kill -0 "$audacity_pid" 2>/dev/null || return 1
        sleep 0.2
    done
}

# registry_entry PATH: the lines of the registry's entry for the plug-in Audacity
# found there (VST2: the binary, with the index of the plug-in in it; LV2: the URI).
registry_entry() {
    awk -v path="$1" '/^\[/ { if (found) exit; entry = ""; next }
        { entry = entry $0 "\n"; if ($0 == "Path=" path) found = 1 }
        END { if (found) printf "%s", entry }' "$config/pluginregistry.cfg" 2>/dev/null
}

# all_registered: the registry has an entry, valid or not, for every plug-in
# of the check.
all_registered() {
    local key
    for key in "${keys[@]}"; do
        registry_entry "${registry_path[$key]}" | grep -q '^Valid=' || return 1
    done
}


# The scripting pipe, opened for reading and writing at once so that opening
# never waits for Audacity: what is written waits in the pipe until it reads.
# Audacity runs a command in its project, and a command that arrives before
# the project exists is never answered: the first is sent once the project's
# file is in the temporary folder.
open_pipe() {
    wait_for test -p "$pipe_to" -a -p "$pipe_from" || return 1
    wait_for compgen -G "$work/temp/*.aup3unsaved" >/dev/null || return 1
    # A validation child still running means the first start's scan was cut
    # short: the child holds the pipe, and nothing would answer.
    if pgrep -P "$audacity_pid" >/dev/null; then
        echo "Audacity is still validating plug-ins in its second start: the scan start was cut short (see $work/audacity.log)"
        return 1
    fi
    exec {to_fd}<>"$pipe_to" {from_fd}<>"$pipe_from"
}

# script COMMAND: sends one scripting command and prints Audacity's answer;
# succeeds when Audacity reports the command finished.
script() {
    local line answer=""
    printf '%s\n' "$1" >&"$to_fd"
    while IFS= read -r line <&"$from_fd"; do
        case $line in
            "BatchCommand finished: OK") printf '%s' "$answer"; return 0 ;;
            "BatchCommand finished: "*) printf '%s%s\n' "$answer" "$line"; return 1 ;;
            "") ;;
            *) answer+="$line"$'\n' ;;
        esac
    done
    echo "no answer to \"$1\""
    return 1
}

# A user preset in Audacity's settings file, by the plug-in's family, maker and name.
user_preset() {   # user_preset NAME PRESET LINES...
    local group
    group=$(printf 'Effect_%s_%s_%s' "$family" "$maker" "$1" | base64 -w0 | sed 's/=/\\=/g')
    printf '[pluginsettings/base64\\:%s/private/UserPresets/%s]\n' "$group" "$2"
    printf '%s\n' "${@:3}"
}

field() {   # field KEY NAME: a string of the plug-in's expectations
    sed -n "s/^    $2 = \"\([^\"]*\)\",$/\1/p" <<<"${expected[$1]}"
}

# Each plug-in's path as Audacity's registry names it, its expectations and
# its settings, by key.
declare -A registry_path expected settings codes changes
keys=()
for entry in "${cases[@]}"; do
    IFS='|' read -r key binary code uri changes_audio values <<<"$entry"
    keys+=("$key")
    settings[$key]=$values codes[$key]=$code changes[$key]=$changes_audio
    registry_path[$key]=$([ "$format" = LV2 ] && echo "$uri" || echo "$VST_PATH/$(basename "$binary");0")
    # shellcheck disable=SC2086   # the settings are words
    expected[$key]=$("$tool" expectations "$key" $values) || exit 1
done
family=$([ "$format" = LV2 ] && echo LV2 || echo VST)

# Settings as user presets in Audacity's own form for the format. VST2: the
# plug-in's state, with the unique id, version and parameter count Audacity
# checks it against. LV2: every input control port's value, by its name.
write_user_presets() {
    local key name values count version
    for key in "${keys[@]}"; do
        name=$(field "$key" name) maker=$(field "$key" maker)
        read -ra values <<<"${settings[$key]}"
        if [ "$format" = VST ]; then
            "$render" "$key" -q --save-state "$work/$key.state" $(printf -- '--set %s ' "${values[@]}") || return 1
            count=$(sed -n '/^    parameters = {/,/^    },/p' <<<"${expected[$key]}" | grep -c '{ id =')
            version=$(field "$key" version | awk -F. '{ print $1 * 65536 + $2 * 256 + $3 }')
            user_preset "$name" Settings "UniqueID=$(printf '%d' "0x$(printf '%s' "${codes[$key]}" | od -An -tx1 | tr -d ' \n')")" \
                "Version=$version" "Elements=$count" "Chunk=$(base64 -w0 "$work/$key.state")"
            user_preset "$name" Values "UniqueID=$(printf '%d' "0x$(printf '%s' "${codes[$key]}" | od -An -tx1 | tr -d ' \n')")" \
                "Version=$version" "Elements=$count" "Parameters=$(vst2_parameter_values "$key")"
        else
            user_preset "$name" Settings "Parameters=$(lv2_port_values "$key")"
        fi
    done >>"$config/pluginsettings.cfg"
}

# The settings as Audacity writes VST2 parameter values: every parameter's
# normalised value by its name, spaces made underscores.
vst2_parameter_values() {
    local key=$1
    awk -F'"' '
        /^    parameters = \{/ { section = "p" } /^    settings = \{/ { section = "s" }
        section == "p" && /\{ id = / { split ($0, f, "normalisedDefault = "); split (f[2], v, ","); value[$4] = v[1]; order[++n] = $4 }
        section == "s" && /\{ id = / { split ($0, f, "normalised = "); split (f[2], v, ","); value[$4] = v[1] }
        END { for (i = 1; i <= n; ++i) { name = order[i]; gsub (/ /, "_", name); printf "%s%s=\"%s\"", (i > 1 ? " " : ""), name, value[order[i]] } }' \
        <<<"${expected[$key]}"
}

# The settings on the LV2 control ports (kellwyn_daw_check's port values),
# each by the name lilv gives its port, spaces made underscores.
lv2_port_values() {
    local key=$1 symbol value names
    names=$(lv2info "${registry_path[$key]}" | awk '/^\tPort [0-9]+:/ { symbol = "" } /^\t\tSymbol:/ { symbol = $2 }
        /^\t\tName:/ && symbol != "" { $1 = ""; sub (/^ /, ""); gsub (/ /, "_"); print symbol, $0 }')
    # shellcheck disable=SC2086   # the settings are words
    "$tool" ports "$key" ${settings[$key]} | while read -r symbol value _; do
        printf '%s="%s" ' "$(awk -v s="$symbol" '$1 == s { print $2 }' <<<"$names")" "$value"
    done
}

# apply CHECK KEY ID PRESET EXPECTED_ARGUMENT...: applies the plug-in (scripting
# id ID) with Use_Preset=PRESET to the imported file, exports the result and
# compares it with kellwyn-render's at the given arguments.
apply() {
    local name=$1 key=$2 id=$3 preset=$4 answer result step
    local arguments=("${@:5}")
    local exported="$work/$key-$name.wav" rendered="$work/$key-$name-rendered.wav"
    for step in "SelectAll:" "RemoveTracks:" "Import2: Filename=$work/input.wav" "SelectAll:" "$id: Use_Preset=\"$preset\"" \
        "Export2: Filename=$exported NumChannels=2"; do
        answer=$(script "$step") || { check "$name" FAIL "Audacity refused \"$step\": $answer"; return; }
    done
    if ! "$render" "$key" "$work/input.wav" -o "$rendered" --block $block --bits float -q "${arguments[@]}" >>"$work/render.log" 2>&1; then
        check "$name" FAIL "kellwyn-render failed (see $work/render.log)"
    elif result=$("$tool" compare "$exported" "$rendered"); then
        check "$name" ok "Audacity's export equals kellwyn-render's at 48 kHz with $block-sample blocks: $result"
    else
        check "$name" FAIL "Audacity's export against kellwyn-render's at 48 kHz with $block-sample blocks: $result"
    fi
}

# project_rate KEY RENDER_ARGUMENT...: the plug-in must run at the project's
# 48 kHz, which Audacity sets only after switching a VST2 plug-in on. The
# same samples rendered as a 44.1 kHz file show whether the plug-in's output
# at these settings depends on the rate; where it does, the "settings" export
# (equal to the 48 kHz render) shows the plug-in ran at 48 kHz.
project_rate() {
    local key=$1 at48="$work/$key-settings-rendered.wav" at44="$work/$key-settings-44100.wav" result
    python3 - "$work/input.wav" "$work/input-44100.wav" <<'PY' || { check rate FAIL "cannot relabel the material as 44.1 kHz"; return; }
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
fmt = data.index(b"fmt ")
channels, = struct.unpack_from("<H", data, fmt + 10)
bits, = struct.unpack_from("<H", data, fmt + 22)
struct.pack_into("<II", data, fmt + 12, 44100, 44100 * channels * bits // 8)
open(sys.argv[2], "wb").write(data)
PY
    if ! "$render" "$key" "$work/input-44100.wav" -o "$at44" --block $block --bits float -q "${@:2}" >>"$work/render.log" 2>&1; then
        check rate FAIL "kellwyn-render failed at 44.1 kHz (see $work/render.log)"
    elif result=$("$tool" compare "$at48" "$at44"); then
        check rate ok "the plug-in's output at these settings does not depend on the rate"
    elif [ -n "$(grep '^CHECK settings ok' "$log.$key")" ]; then
        check rate ok "Audacity ran the plug-in at the project's 48 kHz: its export equals the 48 kHz render, and the same samples at 44.1 kHz give another ($result)"
    else
        check rate FAIL "the settings export does not equal the 48 kHz render (see the settings check); the 44.1 kHz render differs from that: $result"
    fi
}

exec 9>"/tmp/kellwyn-audacity-$(id -u).lock"
flock 9

# 1. The scan, in a start of its own. Audacity validates the plug-ins it has
# not seen in a child process, one at a time, behind its "Searching for
# plugins" dialog; when the last is done it closes the dialog and writes its
# registry, entries for refused plug-ins included, before it opens a project.
# A start that ends first leaves entries missing: the "scan" checks fail.
start_audacity
wait_for all_registered
stop_audacity
write_user_presets || exit 1

# shown KEY: what the registry entry in $entry holds under KEY.
shown() { sed -n "s/^$1=//p" <<<"$entry"; }

# 2. The plug-ins applied through the scripting pipe.
start_audacity
open_pipe && commands=$(script "GetInfo: Type=Commands Format=Brief")
for key in "${keys[@]}"; do
    name=$(field "$key" name) maker=$(field "$key" maker) version=$(field "$key" version)
    {
        entry=$(registry_entry "${registry_path[$key]}")
        if [ -z "$entry" ]; then
            check scan FAIL "Audacity's registry has no entry for ${registry_path[$key]}"
        elif [ "$(shown Enabled)" != 1 ] || [ "$(shown Valid)" != 1 ]; then
            check scan FAIL "Audacity refused the plug-in: Enabled=$(shown Enabled) Valid=$(shown Valid)"
        else
            check scan ok "Audacity found the plug-in, enabled and valid"
        fi
        if [ "$(shown Name) by $(shown Vendor)" = "$name by $maker" ]; then
            check name ok "Audacity lists $name by $maker"
        else
            check name FAIL "Audacity lists $(shown Name) by $(shown Vendor), not $name by $maker"
        fi
        check version "$([ "$(shown Version)" = "$version" ] && echo ok || echo FAIL)" "Audacity shows version $(shown Version) (the plug-in's is $version)"

        id=$(awk -F'"' -v name="$name" '$4 == name { print $2 }' <<<"${commands:-}")
        if [ -z "$id" ]; then
            check listed FAIL "no scripting command for $name among Audacity's"
        else
            check listed ok "Audacity's scripting command $id applies $name"
            read -ra values <<<"${settings[$key]}"
            apply settings "$key" "$id" "User Preset:Settings" $(printf -- '--set %s ' "${values[@]}")
            [ "${changes[$key]}" = yes ] && project_rate "$key" $(printf -- '--set %s ' "${values[@]}")
            preset=$(sed -n 's/.*presets = { "\([^"]*\)".*/\1/p' <<<"${expected[$key]}")
            apply preset "$key" "$id" "Factory Preset:$preset" --preset "$preset"
            [ "$format" = VST ] && [ "${changes[$key]}" = yes ] && apply settings-as-values "$key" "$id" "User Preset:Values" $(printf -- '--set %s ' "${values[@]}")
        fi
    } >"$log.$key"
done
stop_audacity

failed=0
for key in "${keys[@]}"; do
    verdict "$key.$format.audacity" "$log.$key" || failed=1
done
exit $failed
