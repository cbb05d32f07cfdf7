#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each for SECONDS (default 20),
# all at once, on a temporary copy of its committed corpus (tests/fuzz/corpus/<target>/),
# so the committed seeds do not grow. Exit status 1 when any target reports a crash, a leak, a
# sanitizer finding or a hang; the inputs are kept in build-fuzz/fuzz-findings/<target>/.
#   scripts/run-fuzz.sh [SECONDS]
set -euo pipefail

SECONDS_PER_TARGET=${1:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"
FINDINGS="$BUILD/fuzz-findings"
TARGETS=(fuzz_description fuzz_open fuzz_unwrap fuzz_jet)

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DWEVO_BUILD_FUZZ=ON \
  -DWEVO_BUILD_GUI=OFF -DWEVO_BUILD_TESTS=OFF -DWEVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target "${TARGETS[@]}" -j "${WEVO_FUZZ_BUILD_JOBS:-$(nproc)}"

# The inputs' files (and what a crashed process leaves of them) live in a folder of this run.
SHM=/dev/shm
[ -d "$SHM" ] && [ -w "$SHM" ] || SHM=${TMPDIR:-/tmp}
WORK=$(mktemp -d "$SHM/wevo-fuzz-run.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
rm -rf "$FINDINGS"
mkdir -p "$FINDINGS"

export WEVO_FUZZ_TMP="$WORK/files"
export UBSAN_OPTIONS=print_stacktrace=1
mkdir -p "$WEVO_FUZZ_TMP"

run_target() {
  local target=$1 corpus="$WORK/corpus-$1" out="$FINDINGS/$1"
  local extra=()
  mkdir -p "$corpus" "$out"
  cp "$ROOT/tests/fuzz/corpus/$target/." "$corpus/" -R
  if [ "$target" = fuzz_description ]; then extra+=(-dict="$ROOT/tests/fuzz/description.dict"); fi
  "$BUILD/fuzz/$target" "${extra[@]}" -max_total_time="$SECONDS_PER_TARGET" -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$out/" "$corpus" >"$out/log" 2>&1
}

pids=()
for target in "${TARGETS[@]}"; do
  run_target "$target" &
  pids+=($!)
done

status=0
for i in "${!TARGETS[@]}"; do
  target=${TARGETS[$i]}
  log="$FINDINGS/$target/log"
  if wait "${pids[$i]}"; then
    stats=$(grep -E '^#[0-9]+\s+DONE' "$log" | tail -1 | sed -E 's/^#([0-9]+)\s+DONE\s+/\1 runs, /')
    echo "$target: ok, $stats"
    rm -f "$log"
  else
    status=1
    echo "$target: FINDING (log and input in $FINDINGS/$target/)"
    grep -m1 -B2 -A30 -E 'ERROR: |Befund:|runtime error:|terminate called' "$log" || tail -40 "$log"
    for input in "$FINDINGS/$target"/crash-* "$FINDINGS/$target"/leak-* \
                 "$FINDINGS/$target"/timeout-* "$FINDINGS/$target"/oom-*; do
      [ -e "$input" ] && echo "reproduce: $BUILD/fuzz/$target $input"
    done
  fi
done
exit $status
