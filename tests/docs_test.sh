#!/usr/bin/env bash
# Runs the examples of the manual page and the README and compares each
# with the output it shows. An example is a block (.EX/.EE in the page, a
# fenced block in the README) whose first line begins with "$ ": each "$ "
# line is a command, continued on lines that begin with "> ", and the lines
# after it up to the next command are its output, with trailing blanks
# dropped on both sides. A line "..." in the output stands for any number
# of lines. A block that is only "$ almanac" and its output is a session in
# a terminal: the line after the prompt is the year typed, and the answer
# "n" (not echoed) ends it.
#   docs_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
source "$(dirname "$0")/own_home.sh"
own_home "$work"
server=$work/tmux
# tmux runs a pane's command with the login shell unless SHELL names one,
# and a service account's login shell may be nologin.
export SHELL=/bin/sh
trap 'tmux -S "$server" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
mkdir "$work/bin" "$work/run"
ln -s "$program" "$work/bin/almanac"

# Each block on its own, into $work/blocks/<source>.<n>.
mkdir "$work/blocks"
sed -n '/^\.EX$/,/^\.EE$/p' "$source_dir/man/almanac.1" |
    sed -e 's/\\(aq/'"'"'/g' -e 's/\\(rs/\\/g' -e 's/\\(ha/^/g' -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/\\&//g' |
    awk -v out="$work/blocks/almanac.1" '/^\.EX$/ { n++; next } /^\.EE$/ { next } { print > (out "." n) }'
awk -v out="$work/blocks/README.md" '
    /^ *```/ { inside = !inside; if (inside) { n++; match($0, /^ */); indent = RLENGTH }; next }
    inside { print substr($0, indent + 1) > (out "." n) }' "$source_dir/README.md"

# matches EXPECTED ACTUAL: whether ACTUAL is EXPECTED, "..." lines matching
# any run of lines.
matches() {
    awk 'NR == FNR { want[++w] = $0; next } { sub(/ +$/, ""); have[++h] = $0 }
        function at(start, from, to,    i) {  # want[from..to] at have[start]?
            for (i = from; i <= to; i++) if (start + i - from > h || have[start + i - from] != want[i]) return 0
            return 1
        }
        END {
            for (i = 1; i <= w; i++) sub(/ +$/, "", want[i])
            p = 1; i = 1
            while (i <= w) {
                if (want[i] == "...") { i++; floating = 1; continue }
                for (j = i; j <= w && want[j] != "..."; j++) ;
                length_ = j - i
                if (!floating) {
                    if (!at(p, i, j - 1)) exit 1
                } else if (j > w) {  # the last run of lines ends the output
                    if (h - length_ + 1 < p || !at(h - length_ + 1, i, j - 1)) exit 1
                    p = h + 1 - length_
                } else {
                    while (p <= h && !at(p, i, j - 1)) p++
                    if (p > h) exit 1
                }
                p += length_; i = j; floating = 0
            }
            exit !(floating || p == h + 1)
        }' "$1" "$2"
}

# session EXPECTED ACTUAL: the program in an 80-column terminal of its own,
# typed at as EXPECTED shows; the screen into ACTUAL.
session() {
    local year
    year=$(sed -n '/^Enter year/{n;p;q}' "$1")
    # Once the program has ended, the pane's title is set: tmux has then
    # shown all that the program wrote, which comes before it.
    tmux -S "$server" new-session -d -s docs -x 80 -y 50 \
        "cd $work/run && PATH=$work/bin:\$PATH almanac; echo \$? > $work/status; printf '\\033]2;ended\\033\\\\'; sleep 60"
    # until DESCRIPTION COMMAND...: waits for the command to succeed; the
    # deadline only bounds a failure on a loaded machine.
    until_true() {
        local what=$1 deadline=$((SECONDS + 60))
        shift
        until "$@"; do
            [ "$SECONDS" -lt "$deadline" ] || { echo "timed out waiting for $what"; return 1; }
            sleep 0.1
        done
    }
    shows() { tmux -S "$server" capture-pane -p -t docs | grep -F -- "$1" >/dev/null; }
    ended() { [ "$(tmux -S "$server" display-message -p -t docs '#{pane_title}')" = ended ]; }
    until_true "\"Enter year\"" shows "Enter year"
    tmux -S "$server" send-keys -t docs "$year" Enter
    until_true "the repeat question" shows "Do you want to enter another year"
    tmux -S "$server" send-keys -t docs n
    until_true "the end" ended
    tmux -S "$server" capture-pane -p -t docs | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' > "$2"
    tmux -S "$server" kill-server
}

checked=0 failed=0 skipped=0
for block in "$work"/blocks/*; do
    grep -q '^\$ ' <(head -1 "$block") || continue
    # Commands and outputs in turn, into $block.command.<k> and $block.output.<k>.
    awk -v out="$block" '
        /^\$ / { k++; print substr($0, 3) > (out ".command." k); printf "" > (out ".output." k); last = "command"; next }
        /^> / && last == "command" { print substr($0, 3) > (out ".command." k); next }
        { print > (out ".output." k); last = "output" }' "$block"
    for command in "$block".command.*; do
        output=${command/.command./.output.}
        name="$(basename "${block%.*}") example: $(head -1 "$command")"
        if [ "$(cat "$command")" = almanac ]; then
            command -v tmux >/dev/null || { echo "skipped (no tmux): $name"; skipped=$((skipped + 1)); continue; }
            session "$output" "$work/actual"
        elif ! (cd "$work/run" && PATH="$work/bin:$PATH" bash -o pipefail "$command") > "$work/actual" 2>&1; then
            echo "FAILED (exit status): $name"; cat "$work/actual"; failed=$((failed + 1)); continue
        fi
        if matches "$output" "$work/actual"; then
            checked=$((checked + 1))
        else
            echo "FAILED: $name"
            diff <(sed 's/ *$//' "$output") <(sed 's/ *$//' "$work/actual") || true
            failed=$((failed + 1))
        fi
    done
done
echo "$checked examples show what the program writes, $failed do not, $skipped skipped"
[ "$checked" -gt 0 ] && [ "$failed" -eq 0 ] || exit 1
[ "$skipped" -eq 0 ] || exit 77
