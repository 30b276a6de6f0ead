#!/usr/bin/env bash
# Times whole runs of the program, started without a shell, against floors
# measured in the same alternating rounds: one year's dialogue against
# /bin/true (the cost of starting any process) and against two static
# programs that read the entry and write the same bytes, one linked plainly
# static and one a static PIE, as the program is; ten thousand years in one
# stream against cat and those two programs writing the same bytes. Prints
# medians, ratios and peak memory (getrusage).
#   bench/whole_runs.sh [--check] [--rounds N] [path/to/almanac]
# With --check, exits with 1 and says which when a goal is missed: one year
# within 1.1 times the static PIE, ten thousand years within 2 times cat,
# every run under 1024 KB.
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
printf '2000\nn' > "$work/one-year"
awk 'BEGIN { for (y = -4999; y <= 5000; y++) printf "%d\n%s", y, (y < 5000 ? "y" : "n") }' \
    > "$work/ten-thousand-years"
"$program" < "$work/one-year" > "$work/one-year.out"
"$program" < "$work/ten-thousand-years" > "$work/ten-thousand-years.out"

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

echo "medians of $rounds alternating rounds"
printf 'process floor (/bin/true)         %8.3f ms\n' "$true_ms"
printf 'static program, same bytes        %8.3f ms   %.2f times /bin/true\n' \
    "$static_ms" "$(ratio "$static_to_pie" "$true_to_pie")"
printf 'static PIE, same bytes            %8.3f ms   %.2f times /bin/true\n' \
    "$pie_ms" "$(ratio 1 "$true_to_pie")"
printf 'one year (2000)                   %8.3f ms   %.2f times /bin/true, %.2f times the static program,\n' \
    "$one_ms" "$(ratio "$one_to_pie" "$true_to_pie")" "$(ratio "$one_to_pie" "$static_to_pie")"
printf '                                                %.2f times the static PIE (goal 1.1)\n' "$one_to_pie"
printf 'cat of the same %s bytes      %8.3f ms\n' "$(wc -c < "$work/ten-thousand-years.out")" "$cat_ms"
printf 'static program, same bytes        %8.3f ms   %.2f times cat\n' "$static_many_ms" "$static_to_cat"
printf 'static PIE, same bytes            %8.3f ms   %.2f times cat\n' "$pie_many_ms" "$pie_to_cat"
printf 'ten thousand years (-4999..5000)  %8.3f ms   %.2f times cat (goal 2, moonshot 1.5)\n' "$many_ms" "$many_to_cat"
printf 'peak memory: one year %s KB, ten thousand years %s KB (goal under 1024 KB)\n' "$one_kb" "$many_kb"

if $check; then
    missed=()
    awk -v r="$one_to_pie" 'BEGIN { exit !(r > 1.1) }' &&
        missed+=("one year takes $one_to_pie times the static PIE (goal 1.1)")
    awk -v r="$many_to_cat" 'BEGIN { exit !(r > 2) }' &&
        missed+=("ten thousand years take $many_to_cat times cat (goal 2)")
    for kb in "$one_kb" "$many_kb"; do
        [ "$kb" -lt 1024 ] || missed+=("a run peaked at $kb KB (goal under 1024 KB)")
    done
    if ((${#missed[@]} > 0)); then
        printf 'goal missed: %s\n' "${missed[@]}" >&2
        exit 1
    fi
    echo "every goal met"
fi
