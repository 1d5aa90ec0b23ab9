#!/usr/bin/env bash
# Times two builds of pairsight-compare side by side on the same generated
# pair of lists, their runs alternated so that a machine that slows down or
# speeds up meanwhile weighs on both alike: for a change whose cost must stay
# within a bound of the build before it.
set -euo pipefail

usage() {
    cat <<'EOF_USAGE'
usage: run-ab-bench.sh --a COMPARE_A --b COMPARE_B [--datagen DATAGEN] [--runs R] [--seed S]
                       [--locale L] [--tsv] [--options "OPTS"] [N ...]
Generates pairs of N-line lists (default: 10000000) under /tmp, runs the two
pairsight-compare programs R times each (default 5), alternated, with OPTS,
and prints per size the median wall time and peak memory of each and B ÷ A.
DATAGEN defaults to pairsight-datagen beside this script; --tsv generates
tab-separated lists.
EOF_USAGE
}

here=$(cd "$(dirname "$0")" && pwd)
datagen=$here/pairsight-datagen
a= b=
runs=5
seed=1
locale=en_US.UTF-8
extra=()
kind=()
counts=()
while [ $# -gt 0 ]; do
    case "$1" in
    --a) a=$2; shift 2 ;;
    --b) b=$2; shift 2 ;;
    --datagen) datagen=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --locale) locale=$2; shift 2 ;;
    --tsv) kind=(--tsv); shift ;;
    --options) read -r -a extra <<<"$2"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    -*) usage >&2; exit 2 ;;
    *) counts+=("$1"); shift ;;
    esac
done
[ ${#counts[@]} -gt 0 ] || counts=(10000000)
for program in "$a" "$b" "$datagen"; do
    [ -n "$program" ] && [ -x "$program" ] || { usage >&2; exit 2; }
done

work=$(mktemp -d /tmp/pairsight-ab-bench.XXXXXX)
trap 'rm -rf -- "$work"' EXIT

seconds() { date +%s.%N; }
median() { sort -g | sed -n "$(((runs + 1) / 2))p"; }

# One run: appends "seconds peak-MB" to the file named.
once() { # program, times file
    local start end
    start=$(seconds)
    LC_ALL=$locale "$1" "${extra[@]}" --stats --output "$work/out" "$work/one" "$work/two" \
        >/dev/null 2>"$work/stats"
    end=$(seconds)
    echo "$(echo "$end - $start" | bc) $(sed -n 's/.*peak memory: \([0-9.]*\) MB.*/\1/p' "$work/stats")" >>"$2"
}

printf '%-9s %8s %8s %9s %8s %9s %7s\n' lines "MB(2)" "A s" "A peak MB" "B s" "B peak MB" "B / A"
for n in "${counts[@]}"; do
    mkdir -p "$work/out"
    "$datagen" --seed "$seed" --pair "${kind[@]}" "$n" "$work/one" "$work/two" >/dev/null
    bytes=$(($(stat -c %s "$work/one") + $(stat -c %s "$work/two")))
    : >"$work/a" && : >"$work/b"
    for ((run = 0; run < runs; run++)); do
        once "$a" "$work/a"
        once "$b" "$work/b"
    done
    timeA=$(cut -d' ' -f1 "$work/a" | median) peakA=$(cut -d' ' -f2 "$work/a" | median)
    timeB=$(cut -d' ' -f1 "$work/b" | median) peakB=$(cut -d' ' -f2 "$work/b" | median)
    printf '%-9s %8.1f %8.2f %9s %8.2f %9s %7.3f\n' "$n" "$(echo "$bytes / 1000000" | bc -l)" \
        "$timeA" "$peakA" "$timeB" "$peakB" "$(echo "$timeB / $timeA" | bc -l)"
    rm -rf -- "$work/one" "$work/two" "$work/out"
done
