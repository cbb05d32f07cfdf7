#!/usr/bin/env bash
# ./run.sh        install what is missing, build, start WeVO on a fresh copy of a demo planning file
# ./run.sh test   install what is missing, build, run every test through CTest
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
bash scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

case "${1:-}" in
  test)
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
    ;;
  "")
    bash scripts/make-demo-files.sh "$BUILD_DIR" "$BUILD_DIR/demo"
    ;;
  *)
    echo "usage: ./run.sh [test]" >&2
    exit 2
    ;;
esac
