#!/usr/bin/env bash
# Builds one of the server's fuzz targets with clang in <build dir> (the build of build_all.sh:
# nothing to do when it has run there) and fuzzes it for a bounded time from its seed corpus and
# its kept regression cases. A finding fails the test and leaves
# its crash file in <build dir>: keep it in server/fuzz/regressions/<target>/ with the mend, and
# the normal build replays it on every run (server.fuzz.<target>.replay).
# Usage: run_fuzz.sh <build dir> <target: http_request | json_body | realtime_frame> [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?build dir}
target=${2:?target}
seconds=${3:-20}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# TULPOR_FUZZ_BUILT=1: build_all.sh has built it (CTest's fuzz.build); no second build at once.
if [[ "${TULPOR_FUZZ_BUILT:-}" != 1 ]]; then
  if [[ ! -f "$out/CMakeCache.txt" ]]; then
    cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
      >/dev/null
  fi
  cmake --build "$out" --target "${target}_fuzz" >/dev/null
fi
# Each target its own working folder: concurrent runs keep their corpus and findings apart.
out="$out/run-$target"
rm -rf "$out"
corpus="$out/corpus"
mkdir -p "$corpus"
cp "$here/corpus/$target"/* "$corpus"/
if compgen -G "$here/regressions/$target/*" >/dev/null; then
  cp "$here/regressions/$target"/* "$corpus"/
fi
cd "$out"
status=0
"$out/../${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
  -max_len=65536 -print_final_stats=1 "$corpus" >"$out/fuzz.log" 2>&1 || status=$?
tail -n 15 "$out/fuzz.log"
if ((status != 0)); then
  echo "run_fuzz: $target found a fault; the input is in $out (crash-*, leak-*, timeout-*):" \
    "keep it in server/fuzz/regressions/$target/" >&2
fi
exit "$status"
