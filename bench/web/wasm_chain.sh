#!/usr/bin/env bash
# The full recalculation of a 10 000-field chain in the desktop build and in the WebAssembly build
# under node (kavel_answers' chain command), and the ratio of the two medians over RUNS runs of
# each, taken in turns so that a busy machine weighs on both alike. Build both first:
#   cmake --build --preset release --target kavel_answers && cmake --build --preset wasm
# usage: bench/web/wasm_chain.sh [FIELDS] [PASSES] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
fields=${1:-10000}
passes=${2:-200}
runs=${3:-5}
per_pass() { sed -n 's/.*: \([0-9.e+]*\) us per recalculation.*/\1/p'; }
native_time() {
  printf 'chain\t%s\t%s\n' "$fields" "$passes" | build/release/web/kavel_answers 2>&1 >/dev/null | per_pass
}
wasm_time() {
  printf 'chain\t%s\t%s\n' "$fields" "$passes" |
    node --no-warnings --experimental-wasi-unstable-preview1 web/run_wasi.mjs build/wasm/web/kavel_answers.wasm 2>&1 >/dev/null | per_pass
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
natives=()
wasms=()
for ((run = 0; run < runs; ++run)); do
  natives+=("$(native_time)")
  wasms+=("$(wasm_time)")
done
native=$(printf '%s\n' "${natives[@]}" | median)
wasm=$(printf '%s\n' "${wasms[@]}" | median)
echo "chain of $fields fields, $passes passes, median of $runs runs: native $native us, WebAssembly under node $wasm us per recalculation"
echo "  native runs: ${natives[*]}"
echo "  WebAssembly runs: ${wasms[*]}"
awk -v n="$native" -v w="$wasm" 'BEGIN { printf "WebAssembly / native: %.2f\n", w / n }'
