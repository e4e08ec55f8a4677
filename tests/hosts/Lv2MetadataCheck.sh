#!/usr/bin/env bash
# Checks an LV2 bundle's Turtle files as strict hosts read them:
#   - lv2_validate (the LV2 schemas, through sord_validate) finds no error;
#   - every IRI that resolves to a local file names a file of the bundle
#     (a relative IRI such as <name@host> would resolve to a missing file);
#   - the bundle's folder and file names have no spaces.
# Usage: Lv2MetadataCheck.sh BUNDLE
set -euo pipefail
bundle=$(cd "$1" && pwd)
fail=0

ttl_files=("$bundle"/*.ttl)
[ -e "${ttl_files[0]}" ] || { echo "FAIL: no Turtle files in $bundle"; exit 1; }

if ! report=$(lv2_validate "${ttl_files[@]}" 2>&1) || grep -q '^error:' <<<"$report"; then
    echo "FAIL: lv2_validate reports errors:"
    echo "$report"
    fail=1
fi

for ttl in "${ttl_files[@]}"; do
    while read -r iri; do
        path=${iri#file://}
        if [ "$(dirname "$path")" != "$bundle" ] || [ ! -f "$path" ]; then
            echo "FAIL: $(basename "$ttl") refers to <$iri>, which is not a file of the bundle"
            fail=1
        fi
    done < <(sordi "$ttl" | grep -o '<file://[^>]*>' | tr -d '<>' | sort -u)
done

while read -r name; do
    echo "FAIL: \"$name\" has a space in its name"
    fail=1
done < <(cd "$(dirname "$bundle")" && find "$(basename "$bundle")" -name '* *')

[ $fail -eq 0 ] && echo "$(basename "$bundle"): lv2_validate finds no error; local IRIs name the bundle's files"
exit $fail
