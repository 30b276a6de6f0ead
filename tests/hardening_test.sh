#!/usr/bin/env bash
# Checks that a statically linked program is hardened: a static PIE (ELF
# type DYN with no interpreter), its relocations read-only before main
# (GNU_RELRO and BIND_NOW), and the project's own functions calling the
# stack protector's __stack_chk_fail.
#   hardening_test.sh PROGRAM                 PROGRAM has its symbols
#   hardening_test.sh PROGRAM UNSTRIPPED      PROGRAM is UNSTRIPPED as the
#                                             package strips it; the
#                                             functions are judged on that
set -euo pipefail
program=$1
unstripped=${2:-$1}
command -v readelf >/dev/null && command -v objdump >/dev/null ||
    { echo "readelf and objdump (binutils) are not installed"; exit 77; }

fail() { echo "$program: $*"; exit 1; }
readelf -h "$program" | grep -E '^ +Type: +DYN ' >/dev/null || fail "not position-independent (ELF type is not DYN)"
! readelf -l "$program" | grep 'INTERP' >/dev/null || fail "has an interpreter: it is not linked statically"
readelf -l "$program" | grep 'GNU_RELRO' >/dev/null || fail "no GNU_RELRO segment"
readelf -d "$program" | grep -E '\(FLAGS\) +.*BIND_NOW' >/dev/null || fail "not linked with -z now (no BIND_NOW)"

if [ "$unstripped" != "$program" ]; then
    stripped=$(mktemp)
    trap 'rm -f "$stripped"' EXIT
    objcopy --strip-all --remove-section=.comment "$unstripped" "$stripped"
    cmp -s "$stripped" "$program" || fail "is not $unstripped stripped"
fi
protected=$(objdump -d --no-show-raw-insn -C "$unstripped" |
    awk '/^[0-9a-f]+ <.*>:$/ { function_name = $0 }
         /call .*<__stack_chk_fail>/ && function_name ~ /almanac::/ { n++ }
         END { print n + 0 }')
[ "$protected" -gt 0 ] || fail "no function of the almanac namespace checks its stack"
echo "hardened static PIE; $protected calls of __stack_chk_fail from the almanac namespace"
