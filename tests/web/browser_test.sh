#!/usr/bin/env bash
# Runs one browser test of the published page: the page engine built by the wasm preset, the
# pinned puppeteer-core installed when missing or changed (no browser is downloaded: the tests
# drive Debian's chromium), then the test under node.
# usage: browser_test.sh SOURCE_DIR KAVELCALC_CLI SCRIPT.mjs [ARGUMENT...]
# (the script, named from SOURCE_DIR, gets KAVELCALC_CLI and the arguments, by default SOURCE_DIR)
set -euo pipefail
source=$1
cli=$2
script=$3
shift 3
here=$source/tests/web
log=$(mktemp)
trap 'rm -f "$log"' EXIT

(cd "$source" && cmake --preset wasm >/dev/null && cmake --build --preset wasm --target kavel_page_engine >"$log") || {
  cat "$log"
  echo "the wasm preset does not build"
  exit 1
}
"$here/install_driver.sh"
node "$source/$script" "$cli" "${@:-$source}"
