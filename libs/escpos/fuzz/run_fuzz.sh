#!/usr/bin/env bash
# Builds the ThermalContent fuzz target with clang in <build dir> and fuzzes it for a bounded
# time from the seed corpus. A finding fails the test and leaves its crash file in <build dir>.
# Usage: run_fuzz.sh <build dir> [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?build dir}
seconds=${2:-20}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$out" >/dev/null
corpus="$out/corpus"
mkdir -p "$corpus"
cp "$here"/corpus/* "$corpus"/
cd "$out"
"$out/thermal_content_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
  -print_final_stats=1 "$corpus" 2>&1 | tail -n 15
exit "${PIPESTATUS[0]}"
