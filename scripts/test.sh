#!/usr/bin/env bash
# Sets up, builds and runs every test, the WebAssembly build included. With "sanitize" as
# argument: the address and undefined-behaviour sanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
scripts/setup.sh
# The release build packages the page engine, and its tests compare the WebAssembly build's
# answers with its own: build that first.
if [ "$preset" = release ]; then
  cmake --preset wasm >/dev/null
  cmake --build --preset wasm
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j2
