#!/usr/bin/env bash
# An entry narrowed below its width in a real terminal (tmux, which reflows
# wrapped lines): the program writes the entry again over the terminal's
# reflowed copy, so the pane shows the program's lines reflowed and the
# entry wrapped once, and erasing the whole entry, by Backspaces or by the
# kill character, leaves no trace of it. The pane is compared whole, its
# history with it.
set -euo pipefail
program=$1
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
# tmux and the shell it starts run in a home and a temporary folder of the
# test's own, with the server's socket there, and read no configuration.
source "$(dirname "$0")/own_home.sh"
own_home "$work"
export SHELL=/bin/sh
tmux_() { tmux -S "$work/socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

lines_written='almanac - full and new moons, equinoxes and solstices of any year
Years before Christ are considered as the Gregorian calendar
There may be a deviation of one day in the data, Jerusalem solar time
Enter year (Enter 1 before Christ as -1, etc)'

# The whole pane, history first, blanks at the rows' ends and empty rows at
# the end left out.
pane() {
    tmux_ capture-pane -p -S - -t "$1" | sed -e 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}
# The program's lines as the pane shows them reflowed to the width.
reflowed() { printf '%s\n' "$lines_written" | fold -w "$1" | sed -e 's/ *$//'; }

# The deadline only bounds a failure: on a loaded machine tmux or the
# program may take seconds to answer.
wait_for_pane() {  # wait_for_pane WINDOW WHAT EXPECTED
    local deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ]; do
        [ "$(pane "$1")" = "$3" ] && return 0
        sleep 0.1
    done
    [ "$(pane "$1")" = "$3" ] && return 0
    echo "$1: the pane not as expected $2"
    echo "--- expected"
    printf '%s\n' "$3"
    echo "--- shown"
    pane "$1"
    return 1
}

tmux_ new-session -d -s test -x 80 -y 24
failed=0
# name | width after | entry | the entry's rows at that width | keys that erase it
while IFS='|' read -r name width entry rows erase; do
    window=$name
    tmux_ new-window -d -t test -n "$window" "env LC_ALL=C.UTF-8 $program"
    tmux_ resize-window -t "test:$window" -x 80 -y 24
    wait_for_pane "$window" "at the start" "$(reflowed 80)" || { failed=1; continue; }
    tmux_ send-keys -t "test:$window" -l -- "$entry"
    wait_for_pane "$window" "with the entry" "$(reflowed 80)
$entry" || { failed=1; continue; }
    tmux_ resize-window -t "test:$window" -x "$width"
    wait_for_pane "$window" "after the resize to $width" "$(reflowed "$width")
$(printf '%s' "$rows" | tr ',' '\n')" || { failed=1; continue; }
    # shellcheck disable=SC2086 # the keys are words of their own
    tmux_ send-keys -t "test:$window" $erase
    wait_for_pane "$window" "after erasing" "$(reflowed "$width")" || failed=1
    tmux_ kill-window -t "test:$window"
done <<'ROWS'
minus-2000-at-3|3|-2000|-20,00|BSpace BSpace BSpace BSpace BSpace
minus-2000-at-3-killed|3|-2000|-20,00|C-u
digits-at-5|5|12345678|12345,678|BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
digits-at-5-killed|5|12345678|12345,678|C-u
wide-at-5|5|漢字漢字|漢字,漢字|BSpace BSpace BSpace BSpace
wide-at-5-killed|5|漢字漢字|漢字,漢字|C-u
ROWS
exit "$failed"
