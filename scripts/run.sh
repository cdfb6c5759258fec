#!/usr/bin/env bash
# Sets up, builds and runs kavelcalc-cli; arguments are passed on (default: a short demo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kavelcalc-cli >/dev/null
cli=build/release/cli/kavelcalc-cli
if (($#)); then exec "$cli" "$@"; fi
"$cli" eval '=1/3' '=If(1>2,"yes","no")' '=Pmt(0.05/12,360,200000)'
