#!/usr/bin/env bash
# `make bench`: every benchmark of bench/, each printing its figures as ratios against a reference
# measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
export TULPOR_BUILD_DIR=${1:-build}
for b in bench/*.bench.mjs; do
  echo "== $b"
  node "$b"
done
