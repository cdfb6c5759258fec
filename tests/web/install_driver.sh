#!/usr/bin/env bash
# Installs the browser tests' driver (puppeteer-core, pinned by package-lock.json) into
# tests/web/node_modules unless the lock is the one installed last. Never a browser.
set -euo pipefail
cd "$(dirname "$0")"
if ! cmp -s package-lock.json node_modules/.installed-lock.json 2>/dev/null; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null
  cp package-lock.json node_modules/.installed-lock.json
fi
