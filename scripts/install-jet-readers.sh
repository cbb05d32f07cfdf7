#!/usr/bin/env bash
# Installs the independent Jet reader the tests compare the Jet writer's files with — the npm
# package mdb-reader, pinned by tests/jet/readers/package-lock.json — into a build folder:
#   scripts/install-jet-readers.sh BUILD/jet-readers
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)/tests/jet/readers"
target="${1:?usage: install-jet-readers.sh TARGET_DIR}"
mkdir -p "$target"
cp "$source_dir/package.json" "$source_dir/package-lock.json" "$source_dir/dump.mjs" "$target/"
cd "$target"
npm ci --no-audit --no-fund --loglevel=error
