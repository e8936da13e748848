#!/bin/bash
# Builds the fuzz targets and runs each of them for a bounded time.
#
#   fuzz/run.sh SECONDS [TARGET...]
#
# SECONDS is the running time of each target; with no TARGET every
# fuzz/fuzz_*.cpp is run.  The targets run side by side, at most
# FUZZ_JOBS at a time (default: the number of processors, at most 6).
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps what
# it learns in the build directory ($FUZZ_BUILD_DIR, default build-fuzz),
# so later runs go on from there.  Exits non-zero when any target finds a
# crash, a sanitizer report, a failed check, a leak or a hang; the inputs
# that did it are left in <build dir>/findings/.
set -uo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift

build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 6 ] && jobs=6

mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DCMAKE_BUILD_TYPE=Debug \
  -DTREVLIN_FUZZ=ON -DTREVLIN_TESTS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target fuzz_targets -j "$jobs" >"$build/build.log" 2>&1 ||
  { cat "$build/build.log"; exit 1; }

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

findings="$build/findings"
mkdir -p "$findings"

run_one() {
  local target=$1
  local work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus"
  local options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -max_len=8192
                 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/$target-")
  [ -f "fuzz/dict/$target.dict" ] && options+=(-dict="fuzz/dict/$target.dict")
  # The working corpus comes first: libFuzzer adds to it and only reads the
  # seeds.
  "$build/fuzz/$target" "${options[@]}" "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1
  local status=$?
  local stats
  stats=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$work/log" | tail -n 1)
  if [ $status -ne 0 ]; then
    echo "FAIL $target (status $status): $stats"
    grep -E 'ERROR|FUZZ FAILURE|runtime error|Assertion|SUMMARY|Test unit written' "$work/log" | head -n 20
    return 1
  fi
  echo "ok   $target: $stats"
}

status=0
pids=()
for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$target" ]; then
    echo "FAIL $target: no such fuzz target"
    status=1
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$target" &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done
if [ $status -ne 0 ]; then
  echo "fuzzing found faults; inputs in $findings/" >&2
fi
exit $status
