# Sourced by the real-host checks: a fresh user of Debian's Ardour 7 (or of
# an LV2 host) who has one plug-in binary of the suite, and Ardour's scanners.

ardour_libs=/usr/lib/ardour7

# in_private_shm SCRIPT ARGS...: runs the calling script again in a mount
# namespace of its own over an empty /dev/shm, where JACK keeps its servers'
# registry, sockets and shared memory. A server killed before it cleans up (a
# timed-out check, a machine stopped mid-run) keeps its slot in the machine's
# registry, and once eight slots are taken no JACK server starts at all; a
# private /dev/shm leaves the check independent of what ran before it or runs
# beside it. Where no namespace can be made, the script goes on as it is.
in_private_shm() {
    [ -n "${KELLWYN_PRIVATE_SHM:-}" ] && return 0
    local unshare=(unshare --mount)
    [ "$(id -u)" -eq 0 ] || unshare+=(--map-root-user)
    "${unshare[@]}" true 2>/dev/null || return 0
    KELLWYN_PRIVATE_SHM=1 exec "${unshare[@]}" sh -c 'mount -t tmpfs -o mode=1777 kellwyn-shm /dev/shm && exec "$@"' sh bash "$@"
}

# lv2_environment WORK BUNDLE...: LV2 hosts read the bundles and the LV2
# vocabularies installed with lv2-dev (the labels of plug-in classes come from
# them), and nothing else of the system's LV2 folder, so that a suite
# installed there is not picked up instead.
lv2_environment() {
    local work=$1 bundle
    mkdir -p "$work/plugins/LV2" "$work/plugins/lv2-vocabularies"
    for bundle in "${@:2}"; do
        ln -s "$bundle" "$work/plugins/LV2/"
    done
    for bundle in $(dpkg -L lv2-dev | grep -E '/lv2/[^/]+\.lv2$'); do
        ln -s "$bundle" "$work/plugins/lv2-vocabularies/"
    done
    export LV2_PATH="$work/plugins/LV2:$work/plugins/lv2-vocabularies"
}

# ardour_environment WORK FORMAT BINARY
# Empties WORK and gives Ardour a home in it whose configuration points its
# plug-in search at a folder holding only BINARY (a binary inside a VST3
# bundle stands for the bundle); sets `ardour_plugin` to the path Ardour finds
# it under.
ardour_environment() {
    local work=$1 format=$2 binary=$3
    rm -rf "$work"
    mkdir -p "$work/home/.config/ardour7" "$work/plugins/$format"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
    export LADSPA_PATH="$work/plugins/none"
    if [ "$format" = LV2 ]; then
        lv2_environment "$work" "$binary"
    else
        lv2_environment "$work"
        [ "$format" = VST3 ] && [ -f "$binary" ] && binary=$(cd "$(dirname "$binary")/../.." && pwd)
        ln -s "$binary" "$work/plugins/$format/"
    fi
    ardour_plugin="$work/plugins/$format/$(basename "$binary")"
    cat >"$HOME/.config/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-vst3" value="$work/plugins/VST3"/>
    <Option name="plugin-path-lxvst" value="$work/plugins/VST"/>
  </Config>
</Ardour>
EOF
}

# ardour_scan FORMAT PATH: Ardour's own scanner for the format; prints the
# cache entry it writes and leaves it where Ardour looks for it.
ardour_scan() {
    local scanner
    case $1 in
        VST3) scanner=ardour-vst3-scanner ;;
        VST) scanner=ardour-vst-scanner ;;
        *) return 1 ;;
    esac
    LD_LIBRARY_PATH="$ardour_libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" timeout 60 "$ardour_libs/$scanner" -v -f "$2"
}
