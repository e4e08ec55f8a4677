#!/usr/bin/env bash
# Checks the package with Debian's own tools, as a distribution would:
# lintian must report no error and no warning (its info tags are shown; the
# README says why those that remain do), and desktop-file-validate must
# accept every desktop entry in the package without an error or a warning.
#
# Usage: DebianToolsCheck.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
failures=0

echo "== lintian $(basename "$deb")"
# lintian warns on stderr that it runs as root, which CI does.
if ! lintian --display-info --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2); then
    echo "FAIL: lintian reports errors or warnings"
    failures=$((failures + 1))
fi

echo "== desktop-file-validate on the package's desktop entries"
contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
entries=("$contents"/usr/share/applications/*.desktop)
[ -e "${entries[0]}" ] || { echo "FAIL: the package holds no desktop entry"; exit 1; }
for entry in "${entries[@]}"; do
    report=$(desktop-file-validate "$entry" 2>&1) || true
    [ -z "$report" ] || echo "${report//$contents/}"
    if grep -qE '(error|warning): ' <<<"$report"; then
        echo "FAIL: desktop-file-validate finds fault with ${entry#"$contents"}"
        failures=$((failures + 1))
    fi
done
echo "${#entries[@]} desktop entries"

[ "$failures" -eq 0 ] || exit 1
echo "lintian and desktop-file-validate find no error and no warning"
