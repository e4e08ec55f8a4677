#!/usr/bin/env bash
# Checks that a plug-in binary exports exactly its format's entry points: what
# else it exported could bind to another binary's copy of the same symbol.
# Usage: ExportsCheck.sh BINARY ENTRY_POINT...
set -euo pipefail
binary=$1
shift
expected=$(printf '%s\n' "$@" | sort)
exported=$(nm -D --defined-only "$binary" | awk '{ print $NF }' | sort)
if [ "$exported" != "$expected" ]; then
    echo "FAIL: $(basename "$binary") exports what it should not, or lacks an entry point"
    diff <(echo "$expected") <(echo "$exported") | sed -n 's/^> /  exported, not an entry point: /p; s/^< /  missing entry point: /p'
    exit 1
fi
echo "$(basename "$binary") exports only:" "$@"
