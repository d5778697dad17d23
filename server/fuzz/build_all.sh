#!/usr/bin/env bash
# Configures (once) and builds every fuzz target in one clang build under <build dir>: the
# server's three and the receipt's. The sources they share are compiled once; with ccache and
# CCACHE_BASEDIR a second build folder or worktree takes them from the cache.
# Usage: build_all.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?build dir}
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [[ ! -f "$out/CMakeCache.txt" ]]; then
  cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$out" >/dev/null
