#!/usr/bin/env bash
# The page's benchmark (bench/web_page.js): serves the built page, and
# beside it a page with the same terminal and no program, on 127.0.0.1,
# and times both in headless Chromium; puppeteer-core comes from npm as
# web/package-lock.json pins it. A home, temporary folder and browser
# profile of its own, removed at the end.
#   bench/web_page.sh build/web/page [ROUNDS] [--check]
set -euo pipefail
# A failure inside $(...) ends the script there, with its own message.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
page=$(realpath "$1")
shift
scratch=$(mktemp -d)
server=
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
source tests/own_home.sh
own_home "$scratch/own"
mkdir -p "$scratch/site/empty"
cp web/package.json web/package-lock.json "$scratch/"
(cd "$scratch" && npm ci --ignore-scripts --no-audit --no-fund --no-update-notifier --loglevel=error >/dev/null)

# The empty page: the same terminal, writing the start-up lines itself.
cp -r "$page" "$scratch/site/page"
cp "$page/xterm.js" "$page/xterm.css" "$scratch/site/empty/"
sed -e 's|<script src="page.js"></script>|<script src="empty.js"></script>|' \
    -e '/<script src="almanac.js"><\/script>/d' "$page/index.html" >"$scratch/site/empty/index.html"
cat >"$scratch/site/empty/empty.js" <<'SCRIPT'
"use strict";
const terminal = new Terminal({cols: 80, rows: 25, convertEol: true, scrollback: 100000});
terminal.open(document.getElementById("terminal"));
terminal.focus();
window.almanacPage = {terminal};
terminal.write("almanac - full and new moons, equinoxes and solstices of any year\n" +
               "Years before Christ are considered as the Gregorian calendar\n" +
               "There may be a deviation of one day in the data, Jerusalem solar time\n" +
               "Enter year (Enter 1 before Christ as -1, etc)\n");
SCRIPT

python3 -u -m http.server --bind 127.0.0.1 --directory "$scratch/site" 0 >"$scratch/server.log" 2>&1 &
server=$!
deadline=$((SECONDS + 30))
until port=$(sed -n -E 's/^Serving HTTP on .* port ([0-9]+) .*/\1/p' "$scratch/server.log") && [ -n "$port" ]; do
    ((SECONDS <= deadline)) || { cat "$scratch/server.log"; echo "the server never started"; exit 1; }
    sleep 0.05
done
NODE_PATH=$scratch/node_modules node bench/web_page.js "http://127.0.0.1:$port/page/" \
    "http://127.0.0.1:$port/empty/" "$scratch" "$@"
