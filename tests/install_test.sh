#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the tree: the program
# runs from there, and its manual page renders without a warning.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/almanac"
test -f "$prefix/share/man/man1/almanac.1"
printf '2000\nn' | "$prefix/bin/almanac" | grep -q '^vernal equinox   20  3 2000   9:48'

if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/almanac.1" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "the manual page renders with warnings:"
        echo "$warnings"
        exit 1
    fi
    MANWIDTH=80 man -l "$prefix/share/man/man1/almanac.1" | grep -q 'EXIT STATUS'
else
    echo "man is not installed: the page was not rendered"
    exit 77
fi
echo "install tree: ok"
