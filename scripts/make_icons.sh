#!/usr/bin/env bash
# Renders the application icon's PNG sizes for the hicolor theme from its SVG. The PNGs are
# committed, so a build needs no SVG renderer; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons/hicolor"
id=org.kavel.KavelCalc
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}/apps"
  # The SVG is drawn on 64 units: render at twice the target's density, then scale down.
  convert -background none -density $((size * 144 / 64)) "scalable/apps/$id.svg" \
    -resize "${size}x${size}" -depth 8 -strip "PNG32:${size}x${size}/apps/$id.png"
done
