#!/usr/bin/env bash
# Sets up, builds and starts the desktop application kavelcalc. Without a display it says so and
# shows kavelcalc-cli at work instead. Arguments go to kavelcalc-cli (and then no window opens).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The page engine first: the release build publishes with it and packages it.
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target kavel_page >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release --target kavelcalc-cli kavelcalc >/dev/null
cli=build/release/cli/kavelcalc-cli
if (($#)); then exec "$cli" "$@"; fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/app/kavelcalc
fi
echo "No display (DISPLAY and WAYLAND_DISPLAY are empty), so no window; here is kavelcalc-cli at work."
echo
formulas=('=1/3' '=If(1>2,"yes","no")' '=Pmt(0.05/12,360,200000)' '=Normsinv(0.975)')
mapfile -t results < <("$cli" eval "${formulas[@]}")
for i in "${!formulas[@]}"; do
  printf '  %-28s %s\n' "${formulas[i]}" "${results[i]}"
done
echo
echo "$ kavelcalc-cli --help"
"$cli" --help
