#!/usr/bin/env bash
# The time per call of every statistical function in the desktop build and in the WebAssembly
# build under node (kavel_answers' statistics batch: COUNT pseudo-random arguments per function
# from the body to the extremes), the median of RUNS runs of each taken in turns, their ratio,
# and per family (distributions, inverses, descriptive statistics) the mean time and the largest
# ratio. With "slowest" as fourth argument each call is timed as well and the slowest one named.
# Build both first:
#   cmake --build --preset release --target kavel_answers && cmake --build --preset wasm
# usage: bench/web/statistics_families.sh [COUNT] [RUNS] [SEED] [slowest] [NATIVE] [WASM]
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-20000}
runs=${2:-5}
seed=${3:-20270104}
mode=${4:-time}
native=${5:-build/release/web/kavel_answers}
wasm=${6:-build/wasm/web/kavel_answers.wasm}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A first pass untimed, so that node's optimising compiler has taken over every function.
command=$(printf 'statistics\t%s\t%s\nstatistics\t%s\t%s\t%s' "$count" "$seed" "$count" "$seed" "$mode")
for ((run = 0; run < runs; ++run)); do
  printf '%s\n' "$command" | "$native" 2>>"$work/native" >/dev/null
  printf '%s\n' "$command" |
    node --no-warnings --experimental-wasi-unstable-preview1 web/run_wasi.mjs "$wasm" 2>>"$work/wasm" >/dev/null
done

# Lines "NAME<TAB>NS ns per call[<TAB>slowest US us at (ARGS)]"; the medians per name.
awk -F'\t' -v runs="$runs" '
  FNR == 1 { build = FILENAME ~ /wasm$/ ? "wasm" : "native" }
  {
    split($2, time, " ")
    key = build SUBSEP $1
    times[key, ++n[key]] = time[1]
    if (!($1 in seen)) { seen[$1] = 1; order[++names] = $1 }
    if ($3 != "") {
      split($3, slow, " ")
      if (slow[2] + 0 > slowest[key] + 0) { slowest[key] = slow[2]; where[key] = $3 }
    }
  }
  function median(key,    i, j, v, t, m) {
    m = n[key]
    for (i = 1; i <= m; ++i) v[i] = times[key, i]
    for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return v[int((m + 1) / 2)]
  }
  function family(name) {
    if (name ~ /inv$|^Confidence$|^Critbinom$/) return "inverses"
    if (name ~ /^(Sumsq|Geomean|Harmean|Devsq|Avedev|Skew|Kurt|Mode|AverageA|MaxA|MinA|StdevA|StdevpA|VarA|VarpA)$/) return "descriptive"
    return "distributions"
  }
  END {
    printf "%-14s %12s %12s %8s\n", "function", "native ns", "wasm ns", "ratio"
    for (i = 1; i <= names; ++i) {
      name = order[i]
      a = median("native" SUBSEP name); b = median("wasm" SUBSEP name)
      printf "%-14s %12.1f %12.1f %8.2f\n", name, a, b, b / a
      f = family(name)
      sumNative[f] += a; sumWasm[f] += b; members[f]++
      if (b / a > worst[f]) { worst[f] = b / a; worstName[f] = name }
      if (("native" SUBSEP name) in where) print "    native " where["native" SUBSEP name]
      if (("wasm" SUBSEP name) in where) print "    wasm   " where["wasm" SUBSEP name]
    }
    printf "\n%-14s %12s %12s %8s  %s\n", "family", "native ns", "wasm ns", "ratio", "largest ratio"
    for (f in members) {
      printf "%-14s %12.1f %12.1f %8.2f  %.2f (%s)\n", f, sumNative[f] / members[f],
             sumWasm[f] / members[f], sumWasm[f] / sumNative[f], worst[f], worstName[f]
    }
    printf "(medians of %d runs of %s calls per function; means over the functions of a family)\n", runs, "'"$count"'"
  }' "$work/native" "$work/wasm"
