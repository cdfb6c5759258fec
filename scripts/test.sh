#!/usr/bin/env bash
# Sets up, builds and runs every test, the WebAssembly build included. With "sanitize" as
# argument: the address and undefined-behaviour sanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
# The release tests compare the WebAssembly build's answers with this build's: build it first.
if [ "$preset" = release ]; then
  cmake --preset wasm >/dev/null
  cmake --build --preset wasm
fi
ctest --preset "$preset" -j2
