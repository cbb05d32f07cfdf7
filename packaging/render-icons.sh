#!/usr/bin/env bash
# Renders the PNG sizes of the program icon from icons/wevo.svg (needs rsvg-convert from
# librsvg2-bin). The PNGs are committed, so building and installing need no renderer.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 48 128 256; do
  rsvg-convert --width "$size" --height "$size" --output "wevo-$size.png.new" wevo.svg
  mv -f "wevo-$size.png.new" "wevo-$size.png"
done
