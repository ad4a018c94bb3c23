#!/usr/bin/env bash
# Fuzzes every record reader with clang's libFuzzer (address and undefined-behaviour checks) in a
# build of its own, for FUZZ_SECONDS seconds (default 5, as in CI; raise it for a longer hunt).
# Inputs that fail are written to build-fuzz/tests/fuzz/crash-*; add them to tests/fixtures so
# that the replay test keeps them fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_PER_TARGET=${FUZZ_SECONDS:-5}
# Optimised lightly (-O1, as libFuzzer advises), with line tables for the stacks of a failure: a
# shorter build of the application library, which CI pays at every run (scripts/test.sh fuzzes
# for a few seconds, so that what clang refuses is seen at once).
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DMERCHANT_BUILD_BENCHMARKS=OFF -DMERCHANT_WERROR=OFF >/dev/null
cmake --build "$BUILD" --target record_readers_fuzz -j"${FUZZ_JOBS:-4}"
mkdir -p "$BUILD/tests/fuzz/corpus"
cd "$BUILD/tests/fuzz"
./record_readers_fuzz -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 -timeout=10 corpus "$ROOT/tests/fixtures"
