#!/usr/bin/env bash
# Builds the ThermalContent fuzz target with clang in <build dir> (its own build, or the one of
# server/fuzz/build_all.sh, which includes it) and fuzzes it for a bounded time from the seed
# corpus. A finding fails the test and leaves its crash file in <build dir>/run-thermal_content.
# Usage: run_fuzz.sh <build dir> [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?build dir}
seconds=${2:-20}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# TULPOR_FUZZ_BUILT=1: build_all.sh has built it (CTest's fuzz.build); no second build at once.
if [[ "${TULPOR_FUZZ_BUILT:-}" != 1 ]]; then
  if [[ ! -f "$out/CMakeCache.txt" ]]; then
    cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
      >/dev/null
  fi
  cmake --build "$out" --target thermal_content_fuzz >/dev/null
fi
bin="$out/thermal_content_fuzz"
out="$out/run-thermal_content"
rm -rf "$out"
corpus="$out/corpus"
mkdir -p "$corpus"
cp "$here"/corpus/* "$corpus"/
cd "$out"
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
  -print_final_stats=1 "$corpus" 2>&1 | tail -n 15
exit "${PIPESTATUS[0]}"
