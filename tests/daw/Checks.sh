# Sourced by the real-DAW checks: each check prints one line,
#   CHECK <name> ok|FAIL <detail>
# and `verdict CASE LOG` weighs them against two lists, where each line names
# a check and the cases (a pattern such as *.LV2.*) in which it fails today:
# KnownFaults.txt for faults of ours not yet mended, HostLimits.txt for what
# the host itself cannot show. Such a failure is reported as what it is, never
# as a pass; a listed check that passes must leave its list, so that it
# guards the mend (ours or the host's) from then on.

check() {
    echo "CHECK $1 $2 ${*:3}"
}

# listed LIST NAME CASE: the reason LIST (KnownFaults or HostLimits) gives
# for check NAME failing in CASE.
listed() {
    local name=$2 case=$3 check pattern reason
    while read -r check pattern reason; do
        [[ -z $check || $check == \#* ]] && continue
        # shellcheck disable=SC2053   # the pattern is a glob
        if [[ $check == "$name" && $case == $pattern ]]; then
            echo "$reason"
            return 0
        fi
    done <"$(dirname "${BASH_SOURCE[0]}")/$1.txt"
    return 1
}

verdict() {
    local case=$1 log=$2 failed=0 name result detail fault list label
    local -A seen=()
    echo "== $case"
    while read -r _ name result detail; do
        seen[$name]=1
        list=KnownFaults label="KNOWN FAULT"
        fault=$(listed $list "$name" "$case") || { list=HostLimits label="HOST LIMIT"; fault=$(listed $list "$name" "$case"); }
        if [ -n "$fault" ]; then
            if [ "$result" = ok ]; then
                echo "FAIL  $name: passes now ($detail); remove its line from tests/daw/$list.txt"
                failed=1
            else
                echo "$label  $name: $detail  [$fault]"
            fi
        elif [ "$result" = ok ]; then
            echo "ok    $name: $detail"
        else
            echo "FAIL  $name: $detail"
            failed=1
        fi
    done < <(grep '^CHECK ' "$log")
    [ ${#seen[@]} -gt 0 ] || { echo "FAIL  no check ran"; failed=1; }
    return $failed
}
