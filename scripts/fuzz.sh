#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the whole tree instrumented with the fuzzer's
# coverage, AddressSanitizer and UBSan) and runs each for a bounded time on its seed corpus.
#   MT_FUZZ_SECONDS  time per target (default 20)
#   MT_FUZZ_ONLY     run only the target of this name
#   MT_FUZZ_JOBS     targets run at once (default: the CPUs, at most 4)
# New inputs found go to a scratch folder, not into the repository's corpus; a crash leaves
# its input in the build folder and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${MT_FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${MT_FUZZ_SECONDS:-20}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: no clang++; the fuzz targets are skipped"
  exit 0
fi
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# UBSan's function-type check is left out: with the fuzzer's coverage it makes clang 14 fail
# on coroutines ("Cannot represent a difference across sections").
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja "${LAUNCHER[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMT_FUZZ=ON -DMT_WITH_SDL=OFF -DMT_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" >/dev/null
cmake --build "$BUILD_DIR" --target fuzz_targets

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# One target per CPU (at most four) at a time: each still runs its full time.
JOBS=${MT_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}
[ "$JOBS" -gt 4 ] && JOBS=4
names=()
for corpus in tests/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  if [ -n "${MT_FUZZ_ONLY:-}" ] && [ "$name" != "$MT_FUZZ_ONLY" ]; then continue; fi
  names+=("$name")
done
run_one() {
  local name=$1 status=0
  mkdir -p "$scratch/$name"
  (cd "$BUILD_DIR" && "tests/fuzz/${name}_fuzz" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    -rss_limit_mb=2048 "$scratch/$name" "$OLDPWD/tests/fuzz/corpus/$name") >"$scratch/$name.log" 2>&1 || status=$?
  echo "$status" >"$scratch/$name.status"
}
echo "fuzz: ${#names[@]} targets for ${SECONDS_EACH} s each, $JOBS at a time"
running=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
wait

failed=0
for name in "${names[@]}"; do
  echo "fuzz: ${name}_fuzz"
  log="$scratch/$name.log"
  grep -E "^stat::number_of_executed_units|ERROR|SUMMARY" "$log" || true
  # On a fault libFuzzer exits non-zero and leaves the input as crash-*, leak-* or timeout-*.
  if [ "$(cat "$scratch/$name.status")" -ne 0 ]; then
    tail -40 "$log"
    echo "fuzz: ${name}_fuzz found a fault; its input is in $BUILD_DIR"
    failed=1
  fi
done
exit "$failed"
