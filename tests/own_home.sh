# Sourced by the tests that start shells, tmux or wine. own_home DIR: HOME,
# the shells' history file, the XDG folders and the temporary folder are
# folders of DIR, so that nothing the test starts reads or writes the
# user's own (an interactive bash writes its history back at exit, cut to
# 500 lines); DIR goes at the test's end.
own_home() {
    mkdir -p "$1/home" "$1/tmp"
    export HOME=$1/home TMPDIR=$1/tmp HISTFILE=$1/home/.history
    export XDG_CONFIG_HOME=$1/home/.config XDG_DATA_HOME=$1/home/.local/share
    export XDG_CACHE_HOME=$1/home/.cache XDG_STATE_HOME=$1/home/.local/state
    unset XDG_RUNTIME_DIR TMUX TMUX_TMPDIR
}
