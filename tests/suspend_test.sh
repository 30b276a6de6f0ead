#!/usr/bin/env bash
# Ctrl-Z and fg in a real terminal (tmux) under a job-control shell: the
# terminal is given back as it was found while the program is stopped, the
# console takes up its mode again on fg, and the line being typed survives.
set -euo pipefail
program=$1
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
server="almanac-suspend-$$"
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

wait_until() {  # wait_until DESCRIPTION COMMAND...
    local what=$1
    shift
    for _ in $(seq 100); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "timed out waiting for $what"
    tmux -L "$server" capture-pane -p -t test
    exit 1
}
pane_shows() { tmux -L "$server" capture-pane -p -t test | grep -qF -- "$1"; }
keys() { tmux -L "$server" send-keys -t test "$@"; }

# The prompt is set, as sh's own is "$ " or "# " by who runs it.
tmux -L "$server" new-session -d -s test -x 80 -y 30 "env -u ENV PS1='# ' sh -i"
tty=$(tmux -L "$server" display-message -p -t test '#{pane_tty}')
wait_until "the shell" pane_shows "#"

keys "stty -g > $work/before; $program; stty -g > $work/stopped" Enter
wait_until "the prompt" pane_shows "Enter year"
keys "19"
wait_until "the echo" pane_shows "19"
keys C-z
wait_until "the stop" test -s "$work/stopped"
cmp "$work/before" "$work/stopped" || { echo "terminal not restored on Ctrl-Z"; exit 1; }

keys "fg" Enter
raw_again() { [ "$(stty -F "$tty" -g)" != "$(cat "$work/before")" ]; }
wait_until "the console's mode after fg" raw_again
keys "99" Enter
wait_until "the report" pane_shows "vernal equinox   21  3 1999"
wait_until "the question" pane_shows "Do you want to enter another year (Y/N)?"
keys "n"
keys "stty -g > $work/final; echo \$? > $work/done" Enter
wait_until "the end" test -s "$work/done"
cmp "$work/before" "$work/final" || { echo "terminal not restored at the end"; exit 1; }
last_line_is() {  # the pane's last line that is not empty
    [ "$(tmux -L "$server" capture-pane -p -t test | sed '/^$/d' | tail -1)" = "$1" ]
}

# Ctrl-Z at the repeat question, then fg: the question is shown again and a
# key still answers it.
# (The program runs alone on its command line: dash goes on with the rest
# of a list when a job stops.)
keys "clear" Enter
keys "$program" Enter
wait_until "the prompt" pane_shows "Enter year"
keys "2000" Enter
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "fg" Enter
wait_until "the question shown again" last_line_is "Do you want to enter another year (Y/N)?"
keys "n"
keys "echo \"status \$?\" > $work/status1" Enter
wait_until "the end" test -s "$work/status1"
grep -qx "status 0" "$work/status1" || { echo "not a normal end: $(cat "$work/status1")"; exit 1; }

# stty while the program is stopped (dash's fg leaves the terminal alone):
# the change holds on resuming and after the end.
keys "clear" Enter
keys "$program" Enter
wait_until "the prompt" pane_shows "Enter year"
keys "19"
wait_until "the echo" last_line_is "19"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "stty intr ^X; stty -g > $work/changed; fg" Enter
wait_until "the entry shown again" last_line_is "19"
keys C-x
keys "echo \"status \$?\" > $work/status2; stty -g > $work/after" Enter
wait_until "the end" test -s "$work/status2"
grep -qx "status 255" "$work/status2" || { echo "the new interrupt key did not break: $(cat "$work/status2")"; exit 1; }
wait_until "the settings" test -s "$work/after"
cmp "$work/changed" "$work/after" || { echo "the stty change was undone"; exit 1; }
keys "stty intr ^C" Enter
echo "suspend and resume: ok"
