#!/usr/bin/env bash
# Installs the Debian packages the build, tests, benchmarks and fuzzers need, and the WebAssembly
# build's compiler, libraries and optimiser (binaryen's wasm-opt, zopfli's deflate for the page
# engine) with node to run it, and chromium for the browser tests.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libicu-dev qt6-base-dev qt6-charts-dev qt6-svg-dev
          libgtest-dev libbenchmark-dev
          clang libclang-rt-14-dev nlohmann-json3-dev libboost-math-dev ccache xvfb xauth
          scdoc appstream lintian desktop-file-utils dpkg-dev file man-db
          bash-completion zsh fish imagemagick
          clang-19 lld-19 libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 libclang-rt-19-dev-wasm32
          wasi-libc binaryen zopfli nodejs chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# The browser tests' driver, pinned in tests/web/package-lock.json (from the npm registry).
"$(dirname "$0")/../tests/web/install_driver.sh"
