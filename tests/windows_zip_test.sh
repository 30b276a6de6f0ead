#!/usr/bin/env bash
# The Windows zip's texts as Windows shows them: README.txt, almanac.txt and
# LICENSE.txt in printable ASCII (Notepad and type show them right at any
# code page) with CR LF line ends, in 79 columns, saying nothing that holds
# only on Linux (signals, stty, job control, Linux paths and commands, the
# LICENSE file of the source), and the README naming the zip in its
# commands to check the zip's SHA-256 sum.
#   windows_zip_test.sh make SOURCE_DIR PROGRAM VERSION: a zip made with
#       the native PROGRAM as almanac.exe, in a folder of the test's own,
#       checked, and the README's session compared with PROGRAM's
#   windows_zip_test.sh check ZIP: the zip checked
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $1 in
make)
    command -v zip >/dev/null || { echo "zip is not installed"; exit 77; }
    name=almanac-$4-windows-x86_64
    source_dir=$(realpath "$2")
    program=$(realpath "$3")
    (cd "$work" && SOURCE_DATE_EPOCH=0 cmake -D NAME="$name" -D VERSION="$4" -D PROGRAM="$program" \
        -D SOURCE_DIR="$source_dir" -D GIT= -D ZIP="$(command -v zip)" \
        -P "$source_dir/packaging/windows_zip_make.cmake")
    zip=$work/$name.zip
    ;;
check) zip=$(realpath "$2") ;;
*) echo "usage: windows_zip_test.sh make SOURCE_DIR PROGRAM VERSION | check ZIP"; exit 2 ;;
esac
name=$(basename "$zip" .zip)
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
cd "$work/unpacked"

members=$(find . -mindepth 1 | sort | tr '\n' ' ')
expected="./$name ./$name/LICENSE.txt ./$name/README.txt ./$name/almanac.exe ./$name/almanac.txt "
[ "$members" = "$expected" ] || { echo "the zip holds $members, not $expected"; exit 1; }

failed=0
fault() {  # fault FILE WHAT LINES: LINES (grep -n's) of FILE show WHAT
    [ -n "$3" ] || return 0
    echo "$1: $2:"
    printf '%s\n' "$3" | head -5
    failed=1
}
linux_words='SIG[A-Z]+|stty|nohup|setsid|fg|bg|jobs|wcwidth|LC_ALL|LC_CTYPE|LANG|TERM|Ctrl-Z|sudo|apt-get|printf|grep|sed|fold|man'
for file in "$name"/*.txt; do
    fault "$file" "not printable ASCII" "$(LC_ALL=C grep -n -P '[^\x20-\x7e\r]' "$file" || true)"
    fault "$file" "a line that does not end in CR LF" "$(LC_ALL=C grep -n -v -P '^[^\r]*\r$' "$file" || true)"
    [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fault "$file" "no CR LF at the end" "(the end)"
    # type wraps a line of 80 columns in an 80-column console.
    fault "$file" "a line wider than 79 columns" "$(tr -d '\r' <"$file" | awk 'length > 79 { print NR ": " $0 }')"
    fault "$file" "words that hold only on Linux" "$(LC_ALL=C grep -n -w -E "$linux_words" "$file" || true)"
    fault "$file" "Linux paths, shell prompts or files not in the zip" \
        "$(LC_ALL=C grep -n -P '/usr/|/etc/|~/|^\s*\$ |LICENSE(?!\.txt)|README\.md|@[A-Z_]+@' "$file" || true)"
done
readme=$name/README.txt
for command in "certutil -hashfile $name.zip SHA256" "Get-FileHash $name.zip" "$name.zip.sha256"; do
    grep -q -F "$command" "$readme" || fault "$readme" "it does not say \"$command\"" "(nowhere)"
done
# The session the README shows is the program's (made with the native one).
if [ -n "${program:-}" ]; then
    printf '2000\nn' | "$program" | sed -e 's/ *$//' -e '4a 2000' >"$work/session"
    tr -d '\r' <"$readme" | sed -n '/^C:.*> almanac.exe$/,/^Do you want/p' | tail -n +2 |
        diff "$work/session" - >"$work/session.diff" || fault "$readme" "its session is not the program's" "$(cat "$work/session.diff")"
fi
((failed == 0)) || exit 1
echo "$name.zip: README.txt, almanac.txt and LICENSE.txt in ASCII with CR LF, for Windows"
