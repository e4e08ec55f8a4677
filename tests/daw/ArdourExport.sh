# Sourced by the checks that export an Ardour session and compare it with
# kellwyn-render: export_session FOLDER NAME and render_and_compare, which read
#   work, tool, render, plugin, settings (the check's arguments),
#   exported (the export's file) and the facts the session wrote
#   (block, rate, position, start, length, total, sources).

# Ardour's export tool crashes or hangs now and then, also on sessions holding
# only Ardour's own plug-ins: that is Ardour's, and is tried again, never
# taken for a result. An export takes a few seconds; two at once fail far more
# often (a third of the time, against one in twelve alone), so the checks take
# turns. An export that puts the recording elsewhere than the session does is
# Ardour's as well: in some runs it plays the region 16 samples early, with no
# plug-in of ours on the track too (the output latency it measures for its
# dummy backend moves between 256 and 272 samples from run to run).
export_failure() {
    case $1 in
        124) echo "it hung and was stopped after 20 s" ;;
        1[3-9][0-9]) echo "it crashed (signal $(($1 - 128)))" ;;
        *) echo "it ended with status $1" ;;
    esac
}
export_session() {
    local folder=$1 name=$2 status onset
    for attempt in 1 2 3 4 5; do
        rm -f "$exported"
        flock "$(dirname "$work")/ardour7-export.lock" \
            timeout -k 5 20 ardour7-export -b float -o "$exported" "$folder" "$name" >"$work/export-$attempt.log" 2>&1
        status=$?
        if [ $status -ne 0 ] || [ ! -s "$exported" ]; then
            echo "ardour7-export attempt $attempt: $(export_failure $status)"
        elif onset=$("$tool" onset "$exported") && [ "$onset" != "$position" ]; then
            echo "ardour7-export attempt $attempt: Ardour played the recording from sample $onset of the session, not $position"
        else
            return 0
        fi
    done >>"$work/export-faults.log"
    return 1
}

# The dynamics plug-ins compute one gain per block from the block's level and
# those before it, so their output depends on where blocks begin. Ardour's
# export runs in cycles of `block` samples that begin `phase` samples past a
# multiple of `block` from the session start: 256 (measured), or 16 samples
# either side of it in runs where Ardour's latency moved. The renderer is given
# `block - phase` samples of silence first so that its blocks begin there too
# (the session's silence before the recording keeps the first block silent).
render_and_compare() {
    local phase prefix result first="" setting set_options=()
    for setting in "${settings[@]}"; do
        set_options+=(--set "$setting")
    done
    for phase in 256 272 240; do
        prefix=$(((block - phase) % block))
        "$tool" stage "$work/staged.wav" $((position + prefix)) $((total + prefix)) "$start" "$length" "${sources[@]}" &&
            "$render" "$plugin" "$work/staged.wav" -o "$work/rendered.wav" --block "$block" -q "${set_options[@]}" ||
            return 1
        if result=$("$tool" compare "$exported" "$work/rendered.wav" "$prefix"); then
            echo "equals kellwyn-render at the same settings with $block-sample blocks from sample $phase on: $result"
            return 0
        fi
        first=${first:-"against kellwyn-render with $block-sample blocks from sample $phase on: $result"}
    done
    echo "$first"
    return 1
}

