#!/usr/bin/env bash
# Runs one browser test of the published page: the page engine built by the wasm preset, the
# pinned puppeteer-core installed when missing or changed (no browser is downloaded: the tests
# drive Debian's chromium), then the test under node.
# usage: browser_test.sh SOURCE_DIR KAVELCALC_CLI TEST.mjs
set -euo pipefail
source=$1
cli=$2
test=$3
here=$source/tests/web
log=$(mktemp)
trap 'rm -f "$log"' EXIT

(cd "$source" && cmake --preset wasm >/dev/null && cmake --build --preset wasm --target kavel_page_engine >"$log") || {
  cat "$log"
  echo "the wasm preset does not build"
  exit 1
}
"$here/install_driver.sh"
node "$here/$test" "$cli" "$source"
