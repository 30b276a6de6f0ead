#!/usr/bin/env bash
# Counts the instructions a year costs (callgrind on the program, less a run
# with no year: they do not move with the machine's load), then times whole
# runs of the program, started without a shell, against floors measured in
# the same alternating rounds: one year's dialogue against /bin/true (the
# cost of starting any process) and against two static programs that read
# the entry and write the same bytes, one linked plainly static and one a
# static PIE, as the program is; ten thousand years in one stream against
# cat and those two programs writing the same bytes. Every floor reads a
# copy of the program's output that cat itself wrote, made afresh on every
# run of this script: how fast a file is read depends on how it was
# written. Prints medians, ratios and peak memory (getrusage).
#   bench/whole_runs.sh [--check] [--rounds N] [path/to/almanac]
# With --check, exits with 1 and says which when one year takes more than
# 1.1 times the static PIE or a run peaks at 1024 KB or more. Without
# valgrind the instructions are left out.
set -euo pipefail
check=false
rounds=300
while [ $# -gt 0 ]; do
    case $1 in
        --check) check=true; shift ;;
        --rounds) rounds=$2; shift 2 ;;
        *) break ;;
    esac
done
program=${1:-build/release/almanac}
[ -x "$program" ] || { echo "no program at $program; build it first" >&2; exit 2; }
program=$(realpath "$program")
tools=$(dirname "$0")/../build/bench/bench
for tool in spawn_timer replay replay_pie; do
    [ -x "$tools/$tool" ] || {
        echo "no $tools/$tool; build the bench preset first (cmake --preset bench && cmake --build --preset bench)" >&2
        exit 2
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# years FROM TO: the input that lists the years FROM to TO, one after another.
# %.0f, not %d: mawk's %d writes -2147483648 as -2147483647.
years() { awk -v from="$1" -v to="$2" 'BEGIN { for (y = from; y <= to; y++) printf "%.0f\n%s", y, (y < to ? "y" : "n") }'; }
printf '2000\nn' > "$work/one-year"
years -4999 5000 > "$work/ten-thousand-years"
# The floors' files: the program's output, copied by cat.
"$program" < "$work/one-year" > "$work/program-one-year.out"
"$program" < "$work/ten-thousand-years" > "$work/program-ten-thousand-years.out"
cat "$work/program-one-year.out" > "$work/one-year.out"
cat "$work/program-ten-thousand-years.out" > "$work/ten-thousand-years.out"

# instructions INPUT: the instructions of a run of the program on INPUT.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" < "$1" 2>&1 >/dev/null |
        awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}
# per_year INPUT YEARS: instructions a year of the run, less a run with no year.
per_year() {
    awk -v run="$(instructions "$1")" -v none="$none" -v n="$2" 'BEGIN { printf "%.0f", (run - none) / n }'
}
counted=false
if command -v valgrind > /dev/null; then
    counted=true
    : > "$work/no-year"
    none=$(instructions "$work/no-year")
    years -2147483648 -2147482649 > "$work/widest-years"
    # Twenty lines a year, the most any year's report takes.
    years -2147314317 -2147313318 > "$work/twenty-line-years"
    years -2147483648 -2147483648 > "$work/first-year"
    years 2147483647 2147483647 > "$work/last-year"
    average_instructions=$(per_year "$work/ten-thousand-years" 10000)
    widest_instructions=$(per_year "$work/widest-years" 1000)
    twenty_line_instructions=$(per_year "$work/twenty-line-years" 1000)
    first_instructions=$(per_year "$work/first-year" 1)
    last_instructions=$(per_year "$work/last-year" 1)
fi

# Each line: median ms, median ratio to the first command, peak KB.
mapfile -t one < <("$tools/spawn_timer" "$rounds" \
    "$work/one-year" "$tools/replay_pie" "$work/one-year.out" -- \
    "$work/one-year" "$tools/replay" "$work/one-year.out" -- \
    "$work/one-year" /bin/true -- \
    "$work/one-year" "$program")
mapfile -t many < <("$tools/spawn_timer" "$rounds" \
    "$work/ten-thousand-years" "$(command -v cat)" "$work/ten-thousand-years.out" -- \
    "$work/ten-thousand-years" "$tools/replay" "$work/ten-thousand-years.out" -- \
    "$work/ten-thousand-years" "$tools/replay_pie" "$work/ten-thousand-years.out" -- \
    "$work/ten-thousand-years" "$program")
read -r pie_ms _ _ <<< "${one[0]}"
read -r static_ms static_to_pie _ <<< "${one[1]}"
read -r true_ms true_to_pie _ <<< "${one[2]}"
read -r one_ms one_to_pie one_kb <<< "${one[3]}"
read -r cat_ms _ _ <<< "${many[0]}"
read -r static_many_ms static_to_cat _ <<< "${many[1]}"
read -r pie_many_ms pie_to_cat _ <<< "${many[2]}"
read -r many_ms many_to_cat many_kb <<< "${many[3]}"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

if $counted; then
    echo "instructions a year (callgrind, less a run with no year)"
    printf '  -4999..5000, on average             %6d\n' "$average_instructions"
    printf '  -2147483648..-2147482649             %6d\n' "$widest_instructions"
    printf '  -2147314317..-2147313318 (20 lines)  %6d\n' "$twenty_line_instructions"
    printf '  -2147483648 alone, 2147483647 alone  %6d %6d\n' \
        "$first_instructions" "$last_instructions"
else
    echo "instructions: no valgrind, not counted"
fi
echo "medians of $rounds alternating rounds"
printf 'process floor (/bin/true)         %8.3f ms\n' "$true_ms"
printf 'static program, same bytes        %8.3f ms   %.2f times /bin/true\n' \
    "$static_ms" "$(ratio "$static_to_pie" "$true_to_pie")"
printf 'static PIE, same bytes            %8.3f ms   %.2f times /bin/true\n' \
    "$pie_ms" "$(ratio 1 "$true_to_pie")"
printf 'one year (2000)                   %8.3f ms   %.2f times /bin/true, %.2f times the static program,\n' \
    "$one_ms" "$(ratio "$one_to_pie" "$true_to_pie")" "$(ratio "$one_to_pie" "$static_to_pie")"
printf '                                                %.2f times the static PIE (goal 1.1)\n' "$one_to_pie"
printf 'cat of a copy by cat, %s bytes %6.3f ms\n' "$(wc -c < "$work/ten-thousand-years.out")" "$cat_ms"
printf 'static program, same bytes        %8.3f ms   %.2f times cat\n' "$static_many_ms" "$static_to_cat"
printf 'static PIE, same bytes            %8.3f ms   %.2f times cat\n' "$pie_many_ms" "$pie_to_cat"
printf 'ten thousand years (-4999..5000)  %8.3f ms   %.2f times cat\n' "$many_ms" "$many_to_cat"
printf 'peak memory: one year %s KB, ten thousand years %s KB (goal under 1024 KB)\n' "$one_kb" "$many_kb"

if $check; then
    missed=()
    awk -v r="$one_to_pie" 'BEGIN { exit !(r > 1.1) }' &&
        missed+=("one year takes $one_to_pie times the static PIE (goal 1.1)")
    for kb in "$one_kb" "$many_kb"; do
        [ "$kb" -lt 1024 ] || missed+=("a run peaked at $kb KB (goal under 1024 KB)")
    done
    if ((${#missed[@]} > 0)); then
        printf 'goal missed: %s\n' "${missed[@]}" >&2
        exit 1
    fi
    echo "every goal met"
fi
