#!/usr/bin/env bash
# Checks what the build makes for users besides the plug-ins, before the
# package or scripts/setup installs it:
#   - the options of kellwyn-render: each one that --help lists is described
#     in the README's section on rendering, and each one that section names
#     (in code that starts with it, or on an example command) is one --help
#     lists;
#   - the manual pages: one for kellwyn-render and for each Standalone
#     program, each formatted by man without a warning;
#   - the Standalone programs answer --help and --version without a display,
#     and refuse an unknown argument;
#   - the desktop entries: one for each Standalone program, accepted by
#     desktop-file-validate without an error or a warning, starting a program
#     of the build, with its icon in each size, as large as its folder says.
#
# Usage: UserFilesCheck.sh BUILD_FOLDER "ICON SIZES"
set -euo pipefail
build=$(realpath "$1")
read -ra sizes <<<"$2"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
render="$build/tools/render/kellwyn-render"
failures=0
failure() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in man desktop-file-validate file; do
    command -v "$tool" >/dev/null || { echo "FAIL: needs $tool (man-db, desktop-file-utils, file)"; exit 1; }
done

# The options of a --help text, one line each, as "-o --output" for an item
# that has two names.
help_options() {
    sed -n 's/^  \(-[^ ].*\)$/\1/p' | sed 's/   *.*//' | tr ',' ' ' \
        | awk '{ names = ""; for (i = 1; i <= NF; ++i) if ($i ~ /^-/) names = names (names == "" ? "" : " ") $i; print names }'
}

echo "== kellwyn-render: --help against the README"
readme_section=$(sed -n '/^## Rendering files without a host/,/^## /p' "$root/README.md")
readme_options=$( { grep -o '`-[^`]*`' <<<"$readme_section" | tr -d '`' | awk '{ print $1 }'
                    grep -E '^\$render |kellwyn-render ' <<<"$readme_section" | tr ' ' '\n'; } \
                  | grep -E '^(--[a-z][-a-z]*|-[a-z])$' | sort -u)
help_items=$("$render" --help | help_options)
[ -n "$help_items" ] || failure "kellwyn-render --help lists no option"
while read -r names; do
    found=false
    for name in $names; do
        grep -qxF -- "$name" <<<"$readme_options" && found=true
    done
    $found || failure "kellwyn-render --help lists $names, which the README's section on rendering does not describe"
done <<<"$help_items"
for name in $readme_options; do
    grep -qw -- "$name" <<<"$(tr ' ' '\n' <<<"$help_items")" \
        || failure "the README's section on rendering names $name, which kellwyn-render --help does not list"
done

echo "== Manual pages"
programs=()
for program in "$build"/*/*_artefacts/Release/Standalone/*; do
    [ -x "$program" ] && programs+=("$program")
done
[ ${#programs[@]} -gt 0 ] || failure "the build made no Standalone program"
for page in kellwyn-render "${programs[@]##*/}"; do
    file="$build/manual/$page.1"
    if [ ! -f "$file" ]; then
        failure "no manual page $page(1)"
        continue
    fi
    # As lintian formats it.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || failure "$page(1): $warnings"
done

echo "== Standalone programs on the command line"
for program in "${programs[@]}"; do
    name=${program##*/}
    version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version 2>&1) || failure "$name --version fails"
    [[ $version =~ ^$name\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || failure "$name --version prints '$version'"
    env -u DISPLAY "$program" --help | grep -q "^usage: $name " || failure "$name --help gives no usage line"
    status=0
    env -u DISPLAY "$program" --no-such-option >/dev/null 2>&1 || status=$?
    [ $status -eq 2 ] || failure "$name --no-such-option ends with $status, not 2"
done

echo "== Desktop entries and icons"
entries=("$build"/desktop/*.desktop)
[ ${#entries[@]} -eq ${#programs[@]} ] || failure "${#entries[@]} desktop entries for ${#programs[@]} Standalone programs"
for entry in "${entries[@]}"; do
    [ -f "$entry" ] || continue
    report=$(desktop-file-validate "$entry" 2>&1) || true
    grep -E '(error|warning): ' <<<"$report" && failure "desktop-file-validate finds fault with $entry"
    exec=$(sed -n 's/^Exec=//p' "$entry")
    printf '%s\n' "${programs[@]##*/}" | grep -qxF "$exec" || failure "$entry starts $exec, which is no Standalone program of the build"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for size in "${sizes[@]}"; do
        png="$build/desktop/icons/${size}x$size/apps/$icon.png"
        file -b "$png" | grep -q "^PNG image data, $size x $size," || failure "$png is not a $size x $size PNG image"
    done
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "Manual pages, Standalone command lines, desktop entries and icons: all as they should be"
