#!/usr/bin/env bash
# Job control in a real terminal (tmux) under job-control shells, dash and
# bash: the terminal is given back as it was found while the program is
# stopped, the console takes up its mode again on fg and writes the lines it
# was on once, a background start shows nothing until fg, and kill ends a
# background job at once. The shells' prompt is set, so the test waits for
# it whoever runs it.
set -euo pipefail
program=$1
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
server="almanac-suspend-$$"
# tmux runs a pane's command with the login shell unless SHELL names one,
# and a service account's login shell may be nologin.
export SHELL=/bin/sh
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
# ended_with STATUS FILE [SETTINGS]: the status, and the settings at the end
# the same as those saved in SETTINGS (before, the shell's own).
ended_with() {
    wait_until "the end" test -s "$work/$2"
    grep -qx "status $1" "$work/$2" || { echo "not status $1: $(cat "$work/$2")"; exit 1; }
    cmp "$work/${3:-before}" "$work/$2.stty" || { echo "terminal settings not as in ${3:-before}"; exit 1; }
}
after_run() {  # after_run FILE: the shell writes the status and the settings
    keys "echo \"status \$?\" > $work/$1.tmp; stty -g > $work/$1.stty; mv $work/$1.tmp $work/$1" Enter
}

tmux -L "$server" new-session -d -s test -x 80 -y 30 "env -u ENV PS1='ready> ' sh -i"
tty=$(tmux -L "$server" display-message -p -t test '#{pane_tty}')
wait_until "the shell" pane_shows "ready>"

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
after_run entry_resumed
ended_with 0 entry_resumed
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
after_run question_resumed
ended_with 0 question_resumed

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
after_run changed_while_stopped
ended_with 255 changed_while_stopped changed
keys "stty intr ^C" Enter

# ----- bash, whose fg gives a job back the mode it stopped in
keys "exec env -u ENV PS1='ready> ' bash --norc --noprofile -i" Enter
keys "clear" Enter
wait_until "bash" last_line_is "ready>"
pane_count() { { tmux -L "$server" capture-pane -p -t test | grep -oF -- "$1" || true; } | wc -l; }
keys "stty -g > $work/before" Enter

# Started in the background: nothing shown until fg, then the title once.
keys "clear" Enter
wait_until "a clear pane" last_line_is "ready>"
keys "$program &" Enter
wait_until "the job's number" pane_shows "[1]"
sleep 0.5
pane_count "almanac - full" | grep -qx 0 || { echo "a background start wrote"; tmux -L "$server" capture-pane -p -t test; exit 1; }
keys "fg" Enter
wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
pane_count "almanac - full" | grep -qx 1 || { echo "the title not once"; exit 1; }
keys "2000" Enter
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
keys "n"
after_run bg_start
ended_with 0 bg_start

# kill %1 ends a background job at once: one started so, one sent there by
# Ctrl-Z and bg.
# (kill -0 then fails: the process is gone.)
keys "clear; $program &" Enter
sleep 0.3
keys "kill %1; sleep 1; kill -0 \$! 2>/dev/null" Enter
after_run killed
ended_with 1 killed
pane_shows "Terminated" || { echo "not ended by the signal"; exit 1; }
keys "clear; $program" Enter
wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "bg; kill %1; sleep 1; kill -0 \$! 2>/dev/null" Enter
after_run killed_after_bg
ended_with 1 killed_after_bg
pane_shows "Terminated" || { echo "not ended by the signal"; exit 1; }

# Ctrl-Z, bg and fg at the entry: the prompt and the digits shown again
# once, and the year is the one typed.
keys "clear; $program" Enter
wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys "19"
wait_until "the echo" last_line_is "19"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "bg" Enter
sleep 0.3
keys "fg" Enter
wait_until "the entry shown again" last_line_is "19"
pane_count "Enter year" | grep -qx 2 || { echo "the prompt not shown again once"; exit 1; }
keys "99" Enter
wait_until "the report" pane_shows "vernal equinox   21  3 1999"
[ "$(tmux -L "$server" capture-pane -p -t test | grep -A1 "^Enter year" | tail -1)" = 1999 ] ||
    { echo "the entry not shown once"; tmux -L "$server" capture-pane -p -t test; exit 1; }
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
keys "n"
after_run entry_bg_fg
ended_with 0 entry_bg_fg

# Ctrl-Z, bg and fg at the question: the question shown again once, and a
# key still answers it.
keys "clear; $program" Enter
wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys "2000" Enter
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "bg" Enter
sleep 0.3
keys "fg" Enter
wait_until "the question shown again" last_line_is "Do you want to enter another year (Y/N)?"
sleep 0.3
pane_count "Do you want" | grep -qx 2 || { echo "the question not shown again once"; exit 1; }
keys "n"
after_run question_bg_fg
ended_with 0 question_bg_fg
echo "suspend and resume: ok"
