#!/usr/bin/env bash
# The WebAssembly build gives the same answers as the desktop build: builds the wasm preset, runs
# one corpus through kavel_answers natively and as WebAssembly under node, in en_US and de_DE,
# and compares the outputs byte for byte. The corpus: every formula literal of the engine's,
# functions' and statistics' tests and of the financial reference tables, the edge cases beside
# this script, pseudo-random decimal numbers, the calculators in calculators/ (built with
# kavelcalc-cli import, then given the inputs of their .steps files), and every statistical
# function over 100 000 pseudo-random arguments from the body to the extremes (one hash of all
# results per function; on a difference, the differing calls of that function).
# usage: same_answers.sh SOURCE_DIR NATIVE_KAVEL_ANSWERS KAVELCALC_CLI
set -euo pipefail
source=$1
native=$2
cli=$3
here=$source/tests/web
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$source" && cmake --preset wasm >/dev/null && cmake --build --preset wasm >"$work/build.log") || {
  cat "$work/build.log"
  echo "the wasm preset does not build"
  exit 1
}
wasm=$source/build/wasm/web/kavel_answers.wasm

# Formula literals u"=..." of the tests, their escapes \" and \\ undone; literals with other
# escapes are left out.
formula_literals() {
  grep -ohP 'u"=(?:[^"\\]|\\.)*"' "$@" |
    sed -e 's/^u"//' -e 's/"$//' |
    grep -vP '\\[^"\\]' |
    sed -e 's/\\"/"/g' -e 's/\\\\/\\/g' |
    awk '!seen[$0]++' |
    sed 's/^/formula\t/'
}

calculator_lines() {
  local json=$1
  local ca=$work/$(basename "$json" .json).ca
  "$cli" --locale en_US import "$json" "$ca" >/dev/null
  printf 'calculator\t%s\n' "$(od -An -v -tx1 "$ca" | tr -d ' \n')"
  cat "${json%.json}.steps"
}

{
  for locale in en_US de_DE; do
    "$native" --locale-data "$locale"
    formula_literals "$source"/tests/{engine,formula,functions,statistics}/*_test.cpp \
      "$source"/tests/functions/reference/*.inc "$source"/tests/support/formula_corpus.h
    cat "$here/edge_cases.txt"
    for json in "$here"/calculators/*.json; do calculator_lines "$json"; done
  done
  printf 'numbers\t200000\t20261216\n'
  # The batch's formulas are written with the separators of en_US.
  "$native" --locale-data en_US
  printf 'statistics\t100000\t20270104\n'
} >"$work/corpus"

run_wasm() {
  node --no-warnings --experimental-wasi-unstable-preview1 "$source/web/run_wasi.mjs" "$wasm"
}

"$native" <"$work/corpus" >"$work/native"
run_wasm <"$work/corpus" >"$work/wasm"
if ! cmp -s "$work/native" "$work/wasm"; then
  echo "the WebAssembly build answers differently (< desktop, > WebAssembly):"
  diff "$work/native" "$work/wasm" | head -60
  # A statistical function's hash names no call: list its calls in both builds and compare those.
  diff "$work/native" "$work/wasm" | sed -n 's/^< statistics\t\([^\t]*\)\t.*/\1/p' | head -5 |
    while read -r function; do
      command=$(printf 'statistics\t100000\t20270104\t%s\tlist' "$function")
      diff <(printf '%s\n' "$command" | "$native") <(printf '%s\n' "$command" | run_wasm) |
        head -20 || true
    done
  exit 1
fi
if grep -q 'does not compile' "$work/native"; then
  grep 'does not compile' "$work/native"
  exit 1
fi
formulas=$(grep -c '^formula' "$work/corpus")
functions=$(grep -c '^statistics' "$work/native")
echo "same answers: $(wc -l <"$work/native") lines, $formulas formulas, both locales," \
  "$functions statistical functions over 100000 arguments each"
