#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, sanitizers) and runs each one.
# Usage: scripts/fuzz.sh [RUNS] [TARGET]   (RUNS: iterations per target, default 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
only=${2:-}
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
# Undefined behaviour stops the run as a crash does (libFuzzer keeps the input), rather than
# printing a report the run then goes past.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1"
for target in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  [ -z "$only" ] || [ "$only" = "$name" ] || continue
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/seeds/$name
  [ -d "$seeds" ] || seeds=
  echo "== $name: $runs runs"
  "$target" -runs="$runs" -max_len=4096 -timeout=10 -artifact_prefix=build/fuzz/ "$corpus" $seeds
done
