#!/usr/bin/env bash
# Builds the demo planning files of data/demo/*.json with wevo-cli into a folder.
set -euo pipefail
BUILD_DIR=${1:-build}
OUT_DIR=${2:-$BUILD_DIR/demo}
mkdir -p "$OUT_DIR"
for desc in data/demo/*.json; do
  [ -e "$desc" ] || continue
  name=$(basename "$desc" .json)
  rm -f "$OUT_DIR/$name.wvo.new"
  "$BUILD_DIR/wevo-cli" new "$desc" "$OUT_DIR/$name.wvo.new"
  mv -f "$OUT_DIR/$name.wvo.new" "$OUT_DIR/$name.wvo"
  echo "$OUT_DIR/$name.wvo"
done
