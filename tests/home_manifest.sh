#!/usr/bin/env bash
# The user's HOME is as the test run found it, byte for byte: the first
# test of a run records every file, folder and link under HOME (kind, mode,
# owner, size, modification time, a link's target, a file's SHA-256), the
# last records them again and compares. Only the build tree is left out,
# where it lies under HOME: it is the run's own.
#   home_manifest.sh record|compare MANIFEST BUILD_DIR
set -euo pipefail
mode=$1
manifest=$2
build_dir=$(realpath "$3")

# manifest: the listing of HOME, sorted, on standard output.
manifest() {
    if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
        echo "no HOME folder: ${HOME:-unset}"
        return
    fi
    local home
    home=$(realpath "$HOME")
    # (%T@ has nanoseconds; sha256sum escapes a name that holds a newline.)
    # (A folder that cannot be read is listed, not its contents.)
    { find "$home" -path "$build_dir" -prune -o \
            -printf '%y %m %U:%G %s %T@ %P -> %l\0' 2>/dev/null || true; } | sort -z | tr '\0' '\n'
    # A file that cannot be read has no sum; its size and time still count.
    find "$home" -path "$build_dir" -prune -o -type f -print0 |
        xargs -0 -r -n 256 -P "$(nproc)" sha256sum 2>/dev/null | sort || true
}

case $mode in
    record) manifest > "$manifest" ;;
    compare)
        [ -f "$manifest" ] || { echo "no manifest of HOME was recorded: $manifest"; exit 1; }
        if ! diff "$manifest" <(manifest) > "$manifest.diff"; then
            echo "the test run changed HOME ($HOME): < before, > after"
            head -100 "$manifest.diff"
            exit 1
        fi
        rm -f "$manifest" "$manifest.diff"
        echo "HOME as before the run: $(grep -c '' <(manifest)) entries"
        ;;
    *) echo "usage: home_manifest.sh record|compare MANIFEST BUILD_DIR"; exit 2 ;;
esac
