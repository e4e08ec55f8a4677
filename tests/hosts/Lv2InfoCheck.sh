#!/usr/bin/env bash
# Checks what lilv (the LV2 host library most Linux hosts use) reads from a
# built bundle: the plug-in is found by its URI, with its name, maker and ports
# (its class needs the LV2 core bundle beside it: tests/hosts/Lv2HostTest.cpp).
# Usage: Lv2InfoCheck.sh BUNDLE URI NAME MAKER
set -euo pipefail
bundle=$1 uri=$2 name=$3 maker=$4
info=$(LV2_PATH="$(dirname "$bundle")" lv2info "$uri")
fail=0
expect() { grep -qE "$1" <<<"$info" || { echo "FAIL: lv2info shows no match for /$1/"; fail=1; }; }
expect "^$uri\$"
expect "^[[:space:]]*Name:[[:space:]]+$name\$"
expect "^[[:space:]]*Author:[[:space:]]+$maker\$"
expect "http://lv2plug.in/ns/lv2core#AudioPort"
expect "http://lv2plug.in/ns/lv2core#InputPort"
expect "http://lv2plug.in/ns/lv2core#OutputPort"
[ $fail -eq 0 ] && echo "lv2info shows $name by $maker at $uri"
exit $fail
