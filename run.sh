#!/usr/bin/env bash
# ./run.sh        install what is missing, build, write the demo planning files and start WeVO on
#                 a fresh copy of build/demo/gymnasium.wvo (build/demo/run/gymnasium.wvo)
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
    ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -j"$(nproc)"
    ;;
  "")
    bash scripts/make-demo-files.sh "$BUILD_DIR" "$BUILD_DIR/demo"
    # WeVO changes the file it works on: start it on a fresh copy of the Gymnasium demo.
    mkdir -p "$BUILD_DIR/demo/run"
    cp -f "$BUILD_DIR/demo/gymnasium.wvo" "$BUILD_DIR/demo/run/gymnasium.wvo"
    exec "$BUILD_DIR/wevo" "$BUILD_DIR/demo/run/gymnasium.wvo"
    ;;
  *)
    echo "usage: ./run.sh [test]" >&2
    exit 2
    ;;
esac
