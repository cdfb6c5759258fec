#!/usr/bin/env bash
# Sets up, builds and runs every test. With "sanitize" as argument: the address and
# undefined-behaviour sanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j2
