#!/usr/bin/env bash
# ./run.sh        install what is missing, build, write the demo planning files and start WeVO on
#                 a fresh copy of build/demo/gymnasium.wvo (build/demo/run/gymnasium.wvo)
# ./run.sh test   install what is missing, build, run every test through CTest
# ./run.sh test --sanitize
#                 the same under AddressSanitizer and UndefinedBehaviorSanitizer (in build-sanitize)
set -euo pipefail
cd "$(dirname "$0")"

# An unknown argument is refused before anything is installed or built.
case "$#:${1:-}:${2:-}" in
  0:: | 1:test: | 2:test:--sanitize) ;;
  *)
    echo "usage: ./run.sh [test [--sanitize]]" >&2
    exit 2
    ;;
esac

# WEVO_WERROR=ON makes every compiler warning an error (CI).
CMAKE_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEVO_WERROR="${WEVO_WERROR:-OFF}")
if [ "${2:-}" = --sanitize ]; then
  BUILD_DIR=${BUILD_DIR:-build-sanitize}
  CMAKE_OPTIONS+=(-DWEVO_SANITIZE=ON -DWEVO_BUILD_BENCH=OFF)
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
fi
BUILD_DIR=${BUILD_DIR:-build}
# One compiler takes up to about 1.5 GB (the window's files); more of them than the free memory
# holds make the machine page, which is far slower than fewer at once. JOBS=N chooses.
if [ -z "${JOBS:-}" ]; then
  JOBS=$(awk -v cpus="$(nproc)" '/^MemAvailable:/ { n = int($2 / 1536000); print (n < 1 ? 1 : (n > cpus ? cpus : n)) }' /proc/meminfo)
fi
bash scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja "${CMAKE_OPTIONS[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"

case "${1:-}" in
  test)
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 -j"$(nproc)"
    ;;
  "")
    bash scripts/make-demo-files.sh "$BUILD_DIR" "$BUILD_DIR/demo"
    # WeVO changes the file it works on: start it on a fresh copy of the Gymnasium demo.
    mkdir -p "$BUILD_DIR/demo/run"
    cp -f "$BUILD_DIR/demo/gymnasium.wvo" "$BUILD_DIR/demo/run/gymnasium.wvo"
    exec "$BUILD_DIR/wevo" "$BUILD_DIR/demo/run/gymnasium.wvo"
    ;;
esac
