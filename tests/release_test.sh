#!/usr/bin/env bash
# The version project() names, and the day of its release, are the same
# everywhere a release states them: the manual page's .TH line, the newest
# entries of packaging/changelog and debian/changelog (<version>-1, where
# the tree has debian/), and NEWS.md's newest section, "## <version> (<date>)".
#   release_test.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$1
version=$2
failed=0
differs() { echo "$1"; failed=1; }

# day_of FILE: the day (YYYY-MM-DD) of the changelog's newest entry.
day_of() { date -u -d "$(sed -n 's/^ -- .*>  //p' "$1" | head -1)" +%F; }

th_date=$(sed -n "s/^\.TH ALMANAC 1 \([^ ]*\) .*/\1/p" "$source_dir/man/almanac.1")
[ "$(sed -n 's/^\.TH ALMANAC 1 [^ ]* "almanac \([^"]*\)".*/\1/p' "$source_dir/man/almanac.1")" = "$version" ] ||
    differs "man/almanac.1: .TH does not name almanac $version"
release_day=$(day_of "$source_dir/packaging/changelog")
[ "$th_date" = "$release_day" ] ||
    differs "man/almanac.1: .TH is dated $th_date, packaging/changelog $release_day"
head -1 "$source_dir/packaging/changelog" | grep -q -F "almanac ($version) " ||
    differs "packaging/changelog: the newest entry is not $version"
# (The release tarball holds no debian/.)
if [ -d "$source_dir/debian" ]; then
    head -1 "$source_dir/debian/changelog" | grep -q -F "almanac ($version-1) " ||
        differs "debian/changelog: the newest entry is not $version-1"
    [ "$(day_of "$source_dir/debian/changelog")" = "$release_day" ] ||
        differs "debian/changelog: the newest entry is dated $(day_of "$source_dir/debian/changelog"), packaging/changelog $release_day"
fi
news=$(grep -m1 '^## ' "$source_dir/NEWS.md")
[ "$news" = "## $version ($release_day)" ] ||
    differs "NEWS.md: the newest section is \"$news\", not \"## $version ($release_day)\""
[ "$failed" -eq 0 ] && echo "almanac $version of $release_day everywhere"
