#!/usr/bin/env bash
# Times whole runs of the program and prints medians and ratios measured in
# the same run: one year's dialogue against /bin/true (the cost of starting
# any process), ten thousand years in one stream against cat writing the
# same bytes, and peak memory.
#   bench/whole_runs.sh [path/to/almanac]
# Uses hyperfine where installed, otherwise a timing loop in this shell.
set -euo pipefail
program=${1:-build/release/almanac}
[ -x "$program" ] || { echo "no program at $program; build it first" >&2; exit 2; }
program=$(realpath "$program")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '2000\nn' > "$work/one-year"
awk 'BEGIN { for (y = -4999; y <= 5000; y++) printf "%d\n%s", y, (y < 5000 ? "y" : "n") }' \
    > "$work/ten-thousand-years"

# median_ms RUNS INPUT PROGRAM [ARGUMENT...]: the median wall time of one run
# with standard input from INPUT and output to /dev/null, in milliseconds.
# The bench preset's spawn_timer starts the runs itself; without it,
# hyperfine or a timing loop in this shell starts each through sh, whose own
# start-up is then part of every figure.
spawn_timer=$(dirname "$0")/../build/bench/bench/spawn_timer
median_ms() {
    local runs=$1 input=$2
    shift 2
    if [ -x "$spawn_timer" ]; then
        "$spawn_timer" "$runs" "$input" "$@"
    elif command -v hyperfine >/dev/null; then
        hyperfine -S sh --style none --warmup $((runs / 10 + 1)) --runs "$runs" \
            --export-csv "$work/times.csv" "$* < $input > /dev/null" >/dev/null 2>&1
        awk -F, 'NR == 2 { printf "%.3f", $4 * 1000 }' "$work/times.csv"
    else
        local start end
        for _ in $(seq "$runs"); do
            start=$(date +%s%N)
            "$@" < "$input" > /dev/null
            end=$(date +%s%N)
            echo $(((end - start) / 1000))
        done | sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1000 }'
    fi
}

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

# ratio_of_medians RUNS INPUT FLOOR -- COMMAND...: five rounds in which the
# floor and the command take turns, so that a change in the machine's speed
# meets both; prints the median round's "ratio floor_ms command_ms".
ratio_of_medians() {
    local runs=$1 input=$2 floor_command=() rounds=() floor one
    shift 2
    while [ "$1" != -- ]; do floor_command+=("$1"); shift; done
    shift
    for _ in 1 2 3 4 5; do
        floor=$(median_ms "$runs" "$input" "${floor_command[@]}")
        one=$(median_ms "$runs" "$input" "$@")
        rounds+=("$(awk -v a="$one" -v b="$floor" 'BEGIN { printf "%.3f %.3f %.3f", a / b, b, a }')")
    done
    printf '%s\n' "${rounds[@]}" | sort -n | sed -n 3p
}

"$program" < "$work/ten-thousand-years" > "$work/ten-thousand-years.out"
read -r ratio floor one < <(ratio_of_medians 500 "$work/one-year" /bin/true -- "$program")
read -r many_ratio cat_ms many < <(ratio_of_medians 20 "$work/ten-thousand-years" \
    "$(command -v cat)" "$work/ten-thousand-years.out" -- "$program")

printf 'process floor (/bin/true)        median %8.3f ms\n' "$floor"
printf 'one year (2000)                  median %8.3f ms   ratio to /bin/true %.2f (goal 0.8 or less)\n' \
    "$one" "$ratio"
printf 'cat of the same %s bytes     median %8.3f ms\n' "$(wc -c < "$work/ten-thousand-years.out")" "$cat_ms"
printf 'ten thousand years (-4999..5000) median %8.3f ms   ratio to cat %.2f (goal 8 or less)\n' \
    "$many" "$many_ratio"
if [ -x /usr/bin/time ]; then
    printf 'peak memory: one year %s KB, ten thousand years %s KB (goal under 1024 KB)\n' \
        "$(peak_kb "$program" < "$work/one-year")" "$(peak_kb "$program" < "$work/ten-thousand-years")"
fi
