# Sourced by the real-DAW checks: each check prints one line,
#   CHECK <name> ok|FAIL <detail>
# and `verdict CASE LOG` weighs them against KnownFaults.txt, where each line
# names a check and the cases (a pattern such as *.LV2.*) in which it fails
# today for a fault not yet mended. A known fault that fails is reported as
# such, never as a pass; one that passes must leave the list, so the check
# guards the mend from then on.

check() {
    echo "CHECK $1 $2 ${*:3}"
}

known_fault() {
    local name=$1 case=$2 check pattern fault
    while read -r check pattern fault; do
        [[ -z $check || $check == \#* ]] && continue
        # shellcheck disable=SC2053   # the pattern is a glob
        if [[ $check == "$name" && $case == $pattern ]]; then
            echo "$fault"
            return 0
        fi
    done <"$(dirname "${BASH_SOURCE[0]}")/KnownFaults.txt"
    return 1
}

verdict() {
    local case=$1 log=$2 failed=0 name result detail fault
    local -A seen=()
    echo "== $case"
    while read -r _ name result detail; do
        seen[$name]=1
        if fault=$(known_fault "$name" "$case"); then
            if [ "$result" = ok ]; then
                echo "FAIL  $name: passes now ($detail); the known fault is mended: remove its line from tests/daw/KnownFaults.txt"
                failed=1
            else
                echo "KNOWN FAULT  $name: $detail  [$fault]"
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
