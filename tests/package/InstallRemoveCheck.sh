#!/usr/bin/env bash
# Installs the suite's Debian package with apt as a user would, checks the
# installed suite, removes the package and checks that nothing is left behind.
# On the way it prints the size and the load time of every installed plug-in.
#
# Installed, the package must
#   - carry the suite's version (project() in CMakeLists.txt);
#   - hold the notices in Debian's machine-readable form, with the LICENSE,
#     the changelog, and a manual page that man finds for every program;
#   - hold every format of every plug-in that the build made, in the folders
#     that hosts scan, with no space in any path (but in the names of preset
#     files, which hosts show as the presets' names), and every VST3 preset
#     file the build made, in the system's VST3 preset folder;
#   - hold stripped binaries whose libraries all resolve, and declare in
#     Depends or Recommends the package of every library they link or open;
#   - have LV2 bundles that lv2_validate accepts and that lilv lists;
#   - have plug-ins that a host loads and runs (kellwyn-host, from the build).
# Removed, it leaves no file and no dpkg record. Then the check purges the
# packages that apt installed along with it.
#
# Usage: InstallRemoveCheck.sh PACKAGE.deb BUILD_FOLDER
# Needs root, or sudo without a password. The machine is restored on any exit,
# and after a check that was killed, by the next one.
set -euo pipefail
deb=$(realpath "$1")
build=$(realpath "$2")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
host="$build/tools/host/kellwyn-host"
package=$(dpkg-deb -f "$deb" Package)
load_runs=5

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        echo "SKIPPED: installing the package needs root or sudo without a password"
        exit 0
    fi
    sudo=(sudo -n)
fi
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"; }
status() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || echo not-installed; }

# What a running check has to undo: the packages that apt installs along with
# ours. A check that was killed before it could undo its work leaves this file,
# and the next check undoes that work first.
journal=/var/tmp/$package-install-check

# Purges PACKAGES... that are on the machine, unless that would take away
# other packages too (which something has come to need since). Fails when apt
# fails; the journal then stays, for the next check to try again.
purge_if_alone() {
    local present=() package also
    for package in "$@"; do
        [ "$(status "$package")" = not-installed ] || present+=("$package")
    done
    [ ${#present[@]} -gt 0 ] || return 0
    also=$(apt-get -s purge "${present[@]}" 2>/dev/null | awk '/^Purg /{ print $2 }' | grep -vxF -f <(printf '%s\n' "${present[@]}") || true)
    if [ -n "$also" ]; then
        echo "NOTE: kept ${present[*]}: purging would also remove ${also//$'\n'/ }" >&2
        return 0
    fi
    apt_get purge "${present[@]}" >/dev/null
}
restore() {
    purge_if_alone "$package" || return 1
    # shellcheck disable=SC2046
    if [ -f "$journal" ]; then
        purge_if_alone $(cat "$journal") || return 1
    fi
    rm -f "$journal"
}

if [ -f "$journal" ]; then
    echo "== Undoing an earlier check of $package that was interrupted"
    restore || { echo "FAIL: cannot undo it"; exit 1; }
fi
if [ "$(status "$package")" != not-installed ]; then
    echo "SKIPPED: $package is already on this machine, and the check would remove it"
    exit 0
fi

# Failures are counted in a file, so that those found inside $(...) count too.
failures=$(mktemp)
failure() { echo "FAIL: $*" >&2; echo "$*" >>"$failures"; }

mapfile -t paths < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$')
existed_before=$(for path in "${paths[@]}"; do if [ -e "$path" ]; then echo "$path"; fi; done)
brought_in=$(apt-get install -s "$deb" 2>/dev/null | awk '/^Inst /{ print $2 }' | grep -vx "$package" || true)
echo "$brought_in" >"$journal"
trap 'restore || true; rm -f "$failures"' EXIT
trap 'exit 1' HUP INT TERM   # through the EXIT trap

echo "== Installing $(basename "$deb") with apt"
apt_get install "$deb" 2>&1 | grep -v -e '^N: Download is performed unsandboxed' || true
[ "$(status "$package")" = installed ] || { failure "apt did not install $package"; exit 1; }

# Version: the one in project() of CMakeLists.txt.
project_version=$(sed -n 's/^project(Kellwyn VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
installed_version=$(dpkg-query -W -f='${Version}' "$package")
[ "$installed_version" = "$project_version" ] || failure "package version $installed_version, project version $project_version"

# Files: all there, no spaces in any name but a preset's.
for path in "${paths[@]}"; do
    [ -e "$path" ] || failure "$path is in the package but not installed"
    [[ $path != *" "* || $path == /usr/share/vst3/presets/*.vstpreset ]] || failure "\"$path\" has a space in its name"
done
# Notices: the machine-readable copyright file, holding the suite's license.
copyright=/usr/share/doc/$package/copyright
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" \
    || failure "$copyright is not in Debian's machine-readable form"
while IFS= read -r line; do
    [ -z "$line" ] || grep -qxF " $line" "$copyright" || failure "$copyright lacks the line '$line' of the LICENSE"
done <"$root/LICENSE"
for file in changelog.gz README.md; do
    [ -f "/usr/share/doc/$package/$file" ] || failure "no $file in /usr/share/doc/$package"
done
# Manual pages: man finds one for every program.
for program in $(printf '%s\n' "${paths[@]}" | grep '^/usr/bin/.'); do
    name=${program##*/}
    [ "$(man -w "$name" 2>/dev/null)" = "/usr/share/man/man1/$name.1.gz" ] || failure "man finds no page for $name"
done

# Plug-ins: every format of every plug-in that the build made.
for artefacts in "$build"/*/*_artefacts/Release; do
    for built in "$artefacts"/VST3/*.vst3 "$artefacts"/LV2/*.lv2 "$artefacts"/VST/*.so "$artefacts"/Standalone/*; do
        [ -e "$built" ] || continue
        case $built in
            */VST3/*) path=/usr/lib/vst3 ;;
            */LV2/*) path=/usr/lib/lv2 ;;
            */VST/*) path=/usr/lib/vst ;;
            *) path=/usr/bin ;;
        esac
        path+=/$(basename "$built")
        dpkg -S "$path" >/dev/null 2>&1 || failure "the build made $(basename "$built") but the package has no $path"
    done
done

# VST3 presets: every one the build made, at <maker>/<plug-in>/ in the system folder.
while IFS= read -r -d '' preset; do
    path=/usr/share/vst3/presets/${preset#"$build"/presets/VST3/}
    [ -f "$path" ] || failure "the build made $(basename "$preset") but the package has no $path"
done < <(find "$build/presets/VST3" -name '*.vstpreset' -print0 2>/dev/null)

# Binaries: stripped, every library found, every library's package declared.
declared=$(for field in Depends Recommends; do dpkg-deb -f "$deb" "$field"; done \
    | sed 's/([^)]*)//g; s/[,|]/\n/g' | tr -d ' ' | grep -v '^$' | sort -u)
libraries=""
for path in "${paths[@]}"; do
    if [ ! -f "$path" ] || [ "$(head -c 4 "$path" | od -An -c | tr -d ' ')" != '177ELF' ]; then
        continue
    fi
    readelf -S "$path" | grep -q '\.symtab' && failure "$path is not stripped"
    ldd "$path" | grep -q 'not found' && failure "$path: $(ldd "$path" | grep 'not found' | tr -s ' \t' ' ')"
    # Linked (NEEDED) and opened at run time (library names in the binary's strings).
    libraries+=$(readelf -d "$path" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')$'\n'
    libraries+=$(strings -n 6 "$path" | grep -E '^lib[A-Za-z0-9_+.-]+\.so\.[0-9.]+$' || true)$'\n'
done
for library in $(sort -u <<<"$libraries"); do
    providers=$(dpkg -S "*/$library" 2>/dev/null | sed 's/: .*//' | tr ',' '\n' | sed 's/:.*//' | tr -d ' ' | sort -u || true)
    if [ -z "$providers" ]; then
        failure "the binaries use $library, which no installed package provides"
    elif ! grep -qxF -f <(echo "$providers") <<<"$declared"; then
        failure "the binaries use $library from ${providers//$'\n'/ }, which the package does not declare"
    fi
done

# LV2: valid metadata, listed by lilv from the system folder.
lv2_listed=$(LV2_PATH=/usr/lib/lv2 lv2ls 2>/dev/null)
for bundle in $(printf '%s\n' "${paths[@]}" | grep -E '^/usr/lib/lv2/[^/]+\.lv2$'); do
    "$root/tests/hosts/Lv2MetadataCheck.sh" "$bundle" >/dev/null || failure "$bundle: $("$root/tests/hosts/Lv2MetadataCheck.sh" "$bundle" | head -3)"
    uri=$(sordi "$bundle/manifest.ttl" | awk '$2 == "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>" && $3 == "<http://lv2plug.in/ns/lv2core#Plugin>" { gsub(/[<>]/, "", $1); print $1 }')
    grep -qxF "$uri" <<<"$lv2_listed" || failure "lilv does not list $uri from $bundle"
done

# Each installed plug-in in a host: the median of a few loads (to the end of
# the first block, each in a fresh process), and the size of its binary.
load_time() {
    local times
    times=$(for _ in $(seq $load_runs); do "$host" --load-time "$1" 2>/dev/null | tail -n 1 | awk '$2 == "ms" { print $1 }'; done | sort -n)
    if [ "$(wc -l <<<"$times")" -ne $load_runs ] || [ -z "$times" ]; then
        failure "kellwyn-host cannot load $1"
        echo "-"
    else
        echo "$(sed -n "$(( (load_runs + 1) / 2 ))p" <<<"$times") ms"
    fi
}
size() { stat -c %s "$1" | awk '{ printf "%.1f MB", $1 / 1e6 }'; }
# plug-in: binary (for size) or nothing
plugin_cell() {
    if [ -n "$2" ] && [ -e "$2" ]; then
        echo "$(size "$2"), $(load_time "$1")"
    else
        echo "-"
    fi
}
echo
echo "| Plug-in | VST3 | LV2 | VST2 | Standalone |"
echo "|---|---|---|---|---|"
names=$(printf '%s\n' "${paths[@]}" | sed -nE 's#^/usr/lib/(vst3|lv2|vst)/([^/]+)\.(vst3|lv2|so)$#\2#p' | sort -u)
[ -n "$names" ] || failure "the package holds no plug-in"
for name in $names; do
    vst3="/usr/lib/vst3/$name.vst3"
    lv2="/usr/lib/lv2/$name.lv2"
    vst2="/usr/lib/vst/$name.so"
    standalone="-"
    [ -e "/usr/bin/$name" ] && standalone=$(size "/usr/bin/$name")
    echo "| $name | $(plugin_cell "$vst3" "$(ls "$vst3"/Contents/*/*.so 2>/dev/null)") | $(plugin_cell "$lv2" "$(ls "$lv2"/*.so 2>/dev/null)")" \
         "| $(plugin_cell "$vst2" "$vst2") | $standalone |"
done
echo "(installed binary size; median time from loading to the end of the first block in kellwyn-host, of $load_runs fresh processes)"
echo

echo "== Removing $package with apt"
apt_get remove "$package" >/dev/null
[ "$(status "$package")" = not-installed ] || failure "after removal dpkg still records $package as $(status "$package")"
for path in "${paths[@]}"; do
    if [ -e "$path" ] && ! grep -qxF "$path" <<<"$existed_before"; then
        failure "$path is left behind"
    fi
done
for record in /var/lib/dpkg/info/"$package".*; do
    [ -e "$record" ] && failure "$record is left behind"
done

echo "== Purging what apt installed with $package${brought_in:+: }${brought_in//$'\n'/ }"
restore || failure "apt could not purge what the check installed; the next check tries again"

if [ -s "$failures" ]; then
    echo "$(wc -l <"$failures") failures"
    exit 1
fi
echo "$package $installed_version installs with apt, works, and removes without a trace"
