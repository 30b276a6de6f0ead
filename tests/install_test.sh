#!/usr/bin/env bash
# Installs the build into a scratch root and checks what lands there: the
# program runs from it, and the manual page renders without a warning.
#   install_test.sh tree BUILD_DIR      cmake --install into a prefix, then
#                                       the uninstall target, which must
#                                       leave the scratch folder empty
#   install_test.sh package BUILD_DIR [lint]
#                                       the Debian package CPack makes,
#                                       unpacked with dpkg-deb -x; with lint,
#                                       its program must be the build's,
#                                       hardened and stripped, and lintian
#                                       must find no error or warning
set -euo pipefail
mode=$1
build_dir=$(realpath "$2")
lint=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# lintian leaves its caches (mldbm-elf-*) in the temporary folder.
source "$(dirname "$0")/own_home.sh"
own_home "$scratch/own"

case $mode in
    tree)
        prefix=$scratch/prefix
        mkdir "$prefix"
        root=$prefix/usr
        cmake --install "$build_dir" --prefix "$root" >/dev/null
        [ ! -e "$root/share/lintian" ] || { echo "a plain install wrote the package's lintian override"; exit 1; }
        ;;
    package)
        command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
        (cd "$scratch" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >/dev/null)
        deb=$(echo "$scratch"/out/almanac_*_*.deb)
        test -f "$deb"
        # The same bytes, and the same mode, whatever the umask.
        (cd "$scratch" && umask 077 &&
            cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out-077" >/dev/null)
        cmp "$deb" "$scratch/out-077/$(basename "$deb")"
        [ "$(stat -c %a "$deb" "$scratch/out-077/$(basename "$deb")")" = "644
644" ] || { echo "the package's mode follows the umask"; exit 1; }
        dpkg-deb -x "$deb" "$scratch/root"
        root=$scratch/root/usr
        # The version the project names, as its configure step recorded it.
        version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
        [ -n "$version" ]
        dpkg-deb -f "$deb" Package Version Section Description | grep -F -x "Version: $version" >/dev/null
        dpkg-deb -f "$deb" Description | sed -n 2p | grep '^ Asked for a year' >/dev/null
        grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
            "$root/share/doc/almanac/copyright"
        zcat "$root/share/doc/almanac/changelog.gz" | sed -n 1p | grep -F "almanac ($version) " >/dev/null
        if [ "$lint" = lint ]; then
            bash "$(dirname "$0")/hardening_test.sh" "$root/bin/almanac" "$build_dir/almanac"
        fi
        if [ "$lint" = lint ] && command -v lintian >/dev/null; then
            findings=$(lintian --fail-on none "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)
            if [ -n "$findings" ]; then
                echo "lintian:"
                echo "$findings"
                exit 1
            fi
        fi
        ;;
    *) echo "unknown mode $mode"; exit 2 ;;
esac

test -x "$root/bin/almanac"
printf '2000\nn' | "$root/bin/almanac" | grep '^vernal equinox   20  3 2000   9:48' >/dev/null
page=$root/share/man/man1/almanac.1.gz
test -f "$page"

if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "the manual page renders with warnings:"
        echo "$warnings"
        exit 1
    fi
    MANWIDTH=80 man -l "$page" | grep 'EXIT STATUS' >/dev/null
fi

if [ "$mode" = tree ]; then
    cmake --build "$build_dir" --target uninstall >/dev/null
    left=$(find "$prefix" -mindepth 1)
    [ -z "$left" ] || { echo "the uninstall left:"; echo "$left"; exit 1; }
fi
command -v man >/dev/null || { echo "man is not installed: the page was not rendered"; exit 77; }
echo "$mode: ok"
