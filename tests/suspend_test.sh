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
source "$(dirname "$0")/own_home.sh"
own_home "$work"
server=$work/tmux
# tmux runs a pane's command with the login shell unless SHELL names one,
# and a service account's login shell may be nologin.
export SHELL=/bin/sh
# However the test ends (a failed row, a deadline's TERM, Ctrl-C), what it
# started ends with it: every process of every pane's session, stopped
# ones too, the server, and the programs the rows started, which may have
# outlived their terminal.
cleanup() {
    local pane
    for pane in $(tmux -S "$server" list-panes -a -F '#{pane_pid}' 2>/dev/null); do
        ps -o pid= -s "$pane" | xargs -r kill -KILL 2>/dev/null || true
    done
    tmux -S "$server" kill-server 2>/dev/null || true
    [ ! -s "$work/pids" ] || xargs kill -KILL < "$work/pids" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# The deadline only bounds a failure: on a loaded machine a shell, tmux or
# the program may take seconds to answer, and a count of polls would
# stretch with each poll's own time.
wait_until() {  # wait_until DESCRIPTION COMMAND...
    local what=$1
    shift
    local deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    if "$@"; then return 0; fi
    echo "timed out waiting for $what"
    tmux -S "$server" capture-pane -p -t "$main"
    exit 1
}
# A text the pane shows, wherever the terminal wrapped it: the paths in the
# commands are as long as the test's folders make them.
pane_shows() { tmux -S "$server" capture-pane -p -J -t "$main" | grep -qF -- "$1"; }
last_line_is() {  # the pane's last line that is not empty
    [ "$(tmux -S "$server" capture-pane -p -t "$main" | sed '/^$/d' | tail -1)" = "$1" ]
}
# pane_is TEXT: the pane shows that and nothing else, as after a clear that
# has run (until then the last screen's lines, a prompt among them, stay).
pane_is() { [ "$(tmux -S "$server" capture-pane -p -t "$main" | sed '/^$/d')" = "$1" ]; }
# runs COMMAND: the pane's foreground process is that command (an exec done).
runs() { [ "$(tmux -S "$server" display-message -p -t "$main" '#{pane_current_command}')" = "$1" ]; }
# state_is PID LETTERS: the process's state is one of them (T stopped, S asleep).
state_is() { grep -q "^State:[[:space:]]*[$2]" "/proc/$1/status" 2>/dev/null; }
keys() { tmux -S "$server" send-keys -t "$main" "$@"; }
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

tmux -S "$server" new-session -d -s test -x 80 -y 30 "env -u ENV PS1='ready> ' sh -i"
main=$(tmux -S "$server" display-message -p -t test '#{window_id}')  # the rows' own windows come and go
tty=$(tmux -S "$server" display-message -p -t "$main" '#{pane_tty}')
wait_until "the shell" pane_shows "ready>"

keys "stty -g > $work/before; $program; stty -g > $work/stopped" Enter
wait_until "the prompt" pane_shows "Enter year"
keys "19"
wait_until "the echo" last_line_is "19"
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

# Ctrl-Z at the repeat question, then fg: the question is shown again and a
# key still answers it.
# (The program runs alone on its command line: dash goes on with the rest
# of a list when a job stops.)
keys "clear" Enter
wait_until "a clear pane" pane_is "ready>"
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
wait_until "a clear pane" pane_is "ready>"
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

# The erase character changed while the program is stopped at the prompt:
# the entry is edited with it from then on. (A character that no path and
# no command line here holds: the shell's own line takes it as erase too.)
keys "clear" Enter
wait_until "a clear pane" pane_is "ready>"
keys "$program" Enter
wait_until "the prompt" pane_shows "Enter year"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "stty erase '#'; stty -g > $work/erase_changed_to; fg" Enter
wait_until "the prompt shown again" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys "2001#0" Enter
wait_until "the report" pane_shows "vernal equinox   20  3 2000"
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
keys "n"
after_run erase_changed
ended_with 0 erase_changed erase_changed_to
keys "stty erase ^?" Enter

# Settings set while the program is stopped that look like the console's
# own mode: they are the user's, and are given back so at the end.
keys "clear" Enter
wait_until "a clear pane" pane_is "ready>"
keys "$program" Enter
wait_until "the prompt" pane_shows "Enter year"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "stty -icanon -echo -iexten min 1 time 0; stty -g > $work/raw_like; fg" Enter
wait_until "the prompt shown again" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys "2000" Enter
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
keys "n"
after_run raw_like_kept
ended_with 0 raw_like_kept raw_like
keys "stty icanon echo iexten" Enter

# Stopped by SIGSTOP from outside, which dash reports and leaves the
# terminal in the program's mode for: a stop the program cannot tell, so
# fg writes nothing again, and the digits typed stay in the entry.
keys "clear; echo \$\$ > $work/shell" Enter
wait_until "a clear pane" pane_is "ready>"
keys "$program" Enter
wait_until "the prompt" pane_shows "Enter year"
keys "19"
wait_until "the echo" last_line_is "19"
pid=$(ps -o pid= --ppid "$(cat "$work/shell")" | tr -d ' ')
kill -STOP "$pid"
wait_until "the stop" pane_shows "Stopped"
keys "fg" Enter
wait_until "the program running again" state_is "$pid" S
[ "$(tmux -S "$server" capture-pane -p -t "$main" | grep -c "^Enter year")" = 1 ] ||
    { echo "the prompt shown again"; tmux -S "$server" capture-pane -p -t "$main"; exit 1; }
keys "99" Enter
wait_until "the report" pane_shows "vernal equinox   21  3 1999"
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
keys "n"
after_run stopped_unseen
ended_with 0 stopped_unseen

# A job whose shell process stops or ends before the program (sh -c, as a
# launcher script runs it): dash takes the terminal back at once, and leaves
# its settings as it finds them. The program gives the user's settings back
# all the same, at Ctrl-Z and at an ending, and never takes its own mode for
# the user's at fg. (Pinned to one CPU, dash mostly has the terminal before
# the program acts on the signal.)
program_in_job() {  # the program's process, a child of the job's shell process
    local job
    job=$(ps -o pid= --ppid "$(cat "$work/shell")" | tr -d ' ')
    [ -n "$job" ] && ps -o pid=,comm= --ppid "$job" | awk '$2 == "almanac" { print $1 }'
}
program_in_job_started() { [ -n "$(program_in_job)" ]; }
pane_has_line() { tmux -S "$server" capture-pane -p -t "$main" | grep -qxF -- "$1"; }
gone_or_zombie() { ! kill -0 "$1" 2>/dev/null || state_is "$1" Z; }
settings_are() {  # settings_are FILE: the terminal's settings are those saved there
    [ "$(stty -F "$tty" -g)" = "$(cat "$work/$1")" ]
}
for key in C-z 'C-\'; do
    keys "clear; echo \$\$ > $work/shell" Enter
    wait_until "a clear pane" pane_is "ready>"
    keys "taskset -c 0 sh -c '$program; echo END'" Enter
    wait_until "the prompt ($key)" pane_shows "Enter year"
    wait_until "the program's process ($key)" program_in_job_started
    pid=$(program_in_job)
    echo "$pid" >> "$work/pids"
    keys "19"
    wait_until "the echo ($key)" last_line_is "19"
    keys "$key"
    if [ "$key" = C-z ]; then
        wait_until "the stop ($key)" state_is "$pid" T
        wait_until "the settings given back at the stop" settings_are before
        keys "fg" Enter
        wait_until "the console's mode after fg" raw_again
        keys "99" Enter
        wait_until "the question ($key)" last_line_is "Do you want to enter another year (Y/N)?"
        keys "n"
        wait_until "the job's end ($key)" pane_has_line "END"
    else
        wait_until "the end by the signal ($key)" gone_or_zombie "$pid"
    fi
    wait_until "the settings given back at the end ($key)" settings_are before
done

# Stopped by SIGSTOP from outside (dash leaves the program's mode on the
# terminal as it takes it), then ended by SIGTERM in the background: the
# user's settings are given back.
keys "clear; echo \$\$ > $work/shell" Enter
wait_until "a clear pane" pane_is "ready>"
keys "$program" Enter
wait_until "the prompt" pane_shows "Enter year"
pid=$(ps -o pid= --ppid "$(cat "$work/shell")" | tr -d ' ')
echo "$pid" >> "$work/pids"
kill -STOP "$pid"
wait_until "the stop" pane_shows "Stopped"
raw_again || { echo "the console's mode not left on by dash"; exit 1; }
kill -TERM "$pid"
kill -CONT "$pid"
wait_until "the end by SIGTERM in the background" gone_or_zombie "$pid"
wait_until "the settings given back from the background" settings_are before

# ----- bash, whose fg gives a job back the mode it stopped in
keys "exec env -u ENV PS1='ready> ' bash --norc --noprofile -i" Enter
wait_until "bash" runs bash
pane_count() { { tmux -S "$server" capture-pane -p -J -t "$main" | grep -oF -- "$1" || true; } | wc -l; }

# Started in the background: nothing shown until fg, then the title once.
# (set -b: bash reports a job's stop when it happens, not at its next
# prompt, so that the rows below wait for it.)
keys "stty -g > $work/before; set -b; clear" Enter
wait_until "a clear pane" pane_is "ready>"
keys "$program &" Enter
wait_until "the stop by the terminal" pane_shows "Stopped"
pane_count "almanac - full" | grep -qx 0 || { echo "a background start wrote"; tmux -S "$server" capture-pane -p -t "$main"; exit 1; }
keys "fg" Enter
wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
pane_count "almanac - full" | grep -qx 1 || { echo "the title not once"; exit 1; }
keys "2000" Enter
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
keys "n"
after_run bg_start
ended_with 0 bg_start

# stopped_by_terminal: the shell's job is stopped (by the terminal, after bg).
stopped_by_terminal() {
    rm -f "$work/pid"
    keys "jobs -p > $work/pid.tmp; mv $work/pid.tmp $work/pid" Enter
    wait_until "the job's process" test -s "$work/pid"
    wait_until "the stop by the terminal" state_is "$(cat "$work/pid")" T
}

# kill %1 ends a background job, stopped by the terminal, once the shell
# has seen it stop: one started so, one sent there by Ctrl-Z and bg.
# (kill -0 then fails: the process is gone.) Bash may take the end of a
# job it has just continued only when another child of its ends: a
# command run after the end has it reported.
ended() { [ ! -e "/proc/$1" ] || state_is "$1" Z; }
killed_once_stopped() {  # killed_once_stopped FILE
    wait_until "the stop by the terminal" pane_shows "Stopped"
    stopped_by_terminal
    keys "kill %1" Enter
    wait_until "the end by the signal" ended "$(cat "$work/pid")"
    keys "env true" Enter
    wait_until "the end reported" pane_shows "Terminated"
    keys "kill -0 \$! 2>/dev/null" Enter
    after_run "$1"
    ended_with 1 "$1"
}
keys "clear" Enter
wait_until "a clear pane" pane_is "ready>"
keys "$program &" Enter
killed_once_stopped killed
keys "clear; $program" Enter
wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "clear" Enter
wait_until "a clear pane" pane_is "ready>"
keys "bg" Enter
killed_once_stopped killed_after_bg
# Started with SIGTTOU blocked in the mask it inherits: the terminal stops
# it all the same, and it uses no CPU.
keys "clear" Enter
wait_until "a clear pane" pane_is "ready>"
keys "perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGTTOU)); exec @ARGV' $program &" Enter
killed_once_stopped killed_with_sigttou_blocked
keys "set +b" Enter

# Ctrl-Z, bg and fg at the entry: the prompt and the digits shown again
# once, and the year is the one typed.
keys "clear; $program" Enter
wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys "19"
wait_until "the echo" last_line_is "19"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "bg" Enter
stopped_by_terminal
keys "fg" Enter
wait_until "the entry shown again" last_line_is "19"
pane_count "Enter year" | grep -qx 2 || { echo "the prompt not shown again once"; exit 1; }
keys "99" Enter
wait_until "the report" pane_shows "vernal equinox   21  3 1999"
[ "$(tmux -S "$server" capture-pane -p -t "$main" | grep -A1 "^Enter year" | tail -1)" = 1999 ] ||
    { echo "the entry not shown once"; tmux -S "$server" capture-pane -p -t "$main"; exit 1; }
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
stopped_by_terminal
keys "fg" Enter
wait_until "the question shown again" last_line_is "Do you want to enter another year (Y/N)?"
wait_until "the program waiting for the key" state_is "$(cat "$work/pid")" S
pane_count "Do you want" | grep -qx 2 || { echo "the question not shown again once"; exit 1; }
keys "n"
after_run question_bg_fg
ended_with 0 question_bg_fg

# Ctrl-Z and fg in a wide pane, then the pane narrowed, which tmux reflows:
# the lines written again after fg are emptied by erase-in-line, not by
# blanks as wide as the old width that the reflow would keep as text, so
# the entry stands right below the prompt, an empty line below it, and the
# listing's first line begins its row.
rows_after_last() {  # rows_after_last PATTERN: the three rows below the last row that begins so
    tmux -S "$server" capture-pane -p -S - -t "$main" |
        awk -v p="$1" 'index($0, p) == 1 { n = NR } { row[NR] = $0 } END { print row[n + 1]; print row[n + 2]; print row[n + 3] }'
}
# resize_to COLUMNS: the pane's terminal has that width (tmux may set it later).
columns_are() { [ "$(stty -F "$tty" size)" = "30 $1" ]; }
resize_to() {
    tmux -S "$server" resize-window -t "$main" -x "$1"
    wait_until "the width $1" columns_are "$1"
}
resize_to 107
keys "clear; $program" Enter
wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "fg" Enter
wait_until "the prompt shown again" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
resize_to 48
keys "23884" Enter
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
[ "$(rows_after_last "Enter year" | sed -n 1,2p)" = "$(printf '23884\n')" ] &&
    rows_after_last "Enter year" | sed -n 3p | grep -qE '^(new|full) moon at  ' ||
    { echo "the entry's lines not as written after a reflow"; rows_after_last "Enter year"; exit 1; }
keys "n"
after_run reflowed
ended_with 0 reflowed
resize_to 80

# Enter on the empty entry, Ctrl-Z, and a screen cleared before fg: the
# prompt is written again, from what the dialogue waits under, not from
# the lines the terminal last showed.
keys "clear; $program" Enter
wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys Enter
keys C-z
wait_until "the stop" pane_shows "Stopped"
keys "clear; fg" Enter
wait_until "the prompt shown again" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
keys "2000" Enter
wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
keys "n"
after_run cleared_before_fg
ended_with 0 cleared_before_fg

# ----- In the background, as every reader of the terminal

# A break sent to the program in the background, with and without tostop,
# while a command runs in front and the next command line is typed ahead:
# the program ends with 255, without spinning, and the typed-ahead line
# survives and runs. (The command in front waits until that line is shown.)
mkfifo "$work/go"
printf '%s\n' 'read -r go < "$1"; kill -INT "$2"; kill -CONT "$2"' \
    'for _ in $(seq 600); do kill -0 "$2" 2>/dev/null || exit 0; sleep 0.1; done' > "$work/front.sh"
for tostop in -tostop tostop; do
    keys "clear; stty $tostop; $program" Enter
    wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
    keys C-z
    wait_until "the stop" pane_shows "Stopped"
    rm -f "$work/pid"
    keys "bg; jobs -p %1 > $work/pid.tmp; mv $work/pid.tmp $work/pid" Enter
    wait_until "the job's process" test -s "$work/pid"
    pid=$(cat "$work/pid")
    echo "$pid" >> "$work/pids"
    keys "sh $work/front.sh $work/go $pid" Enter
    keys "echo typed ahead > $work/typed_$tostop"
    wait_until "the typed-ahead line" pane_shows "echo typed ahead > $work/typed_$tostop"
    echo go > "$work/go"
    keys Enter
    wait_until "the typed-ahead line run ($tostop)" test -e "$work/typed_$tostop"
    gone() { ! kill -0 "$pid" 2>/dev/null; }
    wait_until "the program's end ($tostop)" gone
    # Bash reports the job's end before the prompt after the typed-ahead line.
    wait_until "the prompt after the typed-ahead line ($tostop)" last_line_is "ready>"
    pane_shows "Exit 255" || { echo "not ended by the break ($tostop)"; tmux -S "$server" capture-pane -p -S - -t "$main" | tail -30; exit 1; }
done
keys "stty -tostop" Enter

# After Ctrl-Z and bg the program is stopped by the terminal as soon as it
# waits for a key, and shown as such; no process is left once the shell
# exits (exit, a second exit after the warning about stopped jobs, or
# disown first) or the terminal closes, in every job-control shell here.
cases=("bash exit" "bash disown" "bash close" "dash exit" "dash close")
for shell in mksh zsh; do
    if command -v "$shell" > /dev/null; then cases+=("$shell exit" "$shell close"); fi
done
if command -v zsh > /dev/null; then cases+=("zsh disown"); fi
n=0
for row in "${cases[@]}"; do
    read -r shell ending <<< "$row"
    n=$((n + 1))
    window="w$n"
    rm -f "$work/pid" "$work/shell"
    case $shell in
        bash) command="bash --norc --noprofile -i" ;;
        zsh) command="zsh -f -i" ;;
        *) command="$shell -i" ;;
    esac
    tmux -S "$server" new-window -d -t test -n "$window" "env -u ENV PS1='ready> ' $command"
    in_window() { tmux -S "$server" send-keys -t "test:$window" "$@"; }
    window_shows() { tmux -S "$server" capture-pane -p -t "test:$window" | grep -qF -- "$1"; }
    # zsh says suspended where the others say Stopped.
    window_shows_stop() { tmux -S "$server" capture-pane -p -t "test:$window" | grep -qiE -- "(stopped|suspended)$1"; }
    # (mksh keeps a prompt of its own for root, whatever PS1 it inherits.)
    in_window "PS1='ready> '" Enter
    wait_until "$shell" window_shows "ready>"
    in_window "echo \$\$ > $work/shell; $program" Enter
    wait_until "the prompt ($row)" window_shows "Enter year"
    in_window C-z
    wait_until "the stop ($row)" window_shows_stop ""
    in_window "bg" Enter
    in_window "jobs -p > $work/pid.tmp; mv $work/pid.tmp $work/pid" Enter
    wait_until "the job's process ($row)" test -s "$work/pid"
    shell_pid=$(cat "$work/shell")
    # (zsh's jobs -p writes the job's line, not its number alone.)
    pid=$(ps -o pid=,comm= --ppid "$shell_pid" | awk '$2 == "almanac" { print $1 }')
    [ -n "$pid" ] || { echo "no program under the shell ($row)"; exit 1; }
    echo "$pid" >> "$work/pids"
    wait_until "the stop by the terminal ($row)" state_is "$pid" T
    in_window "jobs -l" Enter
    wait_until "the job stopped again by the terminal ($row)" window_shows_stop " \\(tty output\\)"
    shell_gone() { ! kill -0 "$shell_pid" 2>/dev/null; }
    case $ending in
        close) tmux -S "$server" kill-window -t "test:$window" ;;
        disown) in_window "disown; exit" Enter ;;
        exit) in_window "exit" Enter ;;
    esac
    if [ "$ending" != close ]; then
        # The warning about stopped jobs, then exit once more.
        warned() { tmux -S "$server" capture-pane -p -t "test:$window" 2>/dev/null | grep -qiE '(stopped|suspended) jobs'; }
        gone_or_warned() { shell_gone || warned; }
        wait_until "the shell's end or its warning ($row)" gone_or_warned
        shell_gone || in_window "exit" Enter 2>/dev/null || true
    fi
    wait_until "the shell's end ($row)" shell_gone
    gone() { ! kill -0 "$pid" 2>/dev/null; }
    wait_until "no process left ($row)" gone
done

# Started with & and SIGHUP ignored, stopped by the terminal before it
# writes anything and never brought to the foreground, then the terminal
# closes: the terminal can never be had again, and the program ends with
# status 0, with nothing written. (Under dash: bash ends a stopped job with
# SIGTERM as it exits.)
tmux -S "$server" new-window -d -t test -n hup "env -u ENV PS1='ready> ' dash -i"
in_hup() { tmux -S "$server" send-keys -t "test:hup" "$@"; }
hup_shows() { tmux -S "$server" capture-pane -p -t "test:hup" | grep -qF -- "$1"; }
wait_until "dash" hup_shows "ready>"
in_hup "sh -c 'trap \"\" HUP; $program; echo \"status \$?\" > $work/hup.tmp; mv $work/hup.tmp $work/hup' & echo \$! > $work/hup_job" Enter
wait_until "the job's process (SIGHUP ignored)" test -s "$work/hup_job"
hup_program() { ps -o pid= --ppid "$(cat "$work/hup_job")" | tr -d ' '; }
hup_program_started() { [ -n "$(hup_program)" ]; }
wait_until "the program's process (SIGHUP ignored)" hup_program_started
hup_pid=$(hup_program)
echo "$hup_pid" >> "$work/pids"
wait_until "the stop by the terminal (SIGHUP ignored)" state_is "$hup_pid" T
tmux -S "$server" kill-window -t "test:hup"
wait_until "the end (SIGHUP ignored, never in the foreground)" test -s "$work/hup"
grep -qx "status 0" "$work/hup" || { echo "not status 0 at the hangup in the background: $(cat "$work/hup")"; exit 1; }

# The terminal closes while the program, SIGHUP at its default, waits for
# the year in the foreground: it ends as SIGHUP ends it, whether the
# hangup's signal or the end of its input comes first. (The shell around
# it ignores SIGHUP, to tell the status.)
tmux -S "$server" new-window -d -t test -n fg_hup \
    "sh -c 'trap \"\" HUP; perl -e \"\\\$SIG{HUP} = q(DEFAULT); exec @ARGV\" $program; echo \"status \$?\" > $work/fg_hup.tmp; mv $work/fg_hup.tmp $work/fg_hup'"
fg_hup_shows() { tmux -S "$server" capture-pane -p -t "test:fg_hup" | grep -qF -- "$1"; }
wait_until "the prompt (SIGHUP at its default)" fg_hup_shows "Enter year"
tmux -S "$server" kill-window -t "test:fg_hup"
wait_until "the end (SIGHUP at its default)" test -s "$work/fg_hup"
grep -qx "status 129" "$work/fg_hup" || { echo "not ended by SIGHUP at the hangup: $(cat "$work/fg_hup")"; exit 1; }

# Started with & under mksh, then fg: Ctrl-Z at the question stops the
# program, as the terminal's settings it works from are the ones it finds
# once it has the terminal, not mksh's own line-editing mode of before.
if command -v mksh > /dev/null; then
    keys "exec env -u ENV mksh -i" Enter
    wait_until "mksh" runs mksh
    keys "PS1='ready> '; stty -g > $work/before; clear" Enter
    wait_until "mksh's prompt" pane_is "ready>"
    keys "$program &" Enter
    stopped_by_terminal
    keys "fg" Enter
    wait_until "the prompt" last_line_is "Enter year (Enter 1 before Christ as -1, etc)"
    keys "2000" Enter
    wait_until "the question" last_line_is "Do you want to enter another year (Y/N)?"
    keys C-z
    wait_until "the stop under mksh" pane_shows "Stopped"
    keys "fg" Enter
    wait_until "the question shown again" last_line_is "Do you want to enter another year (Y/N)?"
    keys "n"
    after_run mksh_background_start
    ended_with 0 mksh_background_start
fi
echo "suspend and resume: ok"
