#!/usr/bin/env bash
# Memory benchmark of the selling screen (run by hand, not a test): runs
# selling_memory_benchmark under a private Xvfb; it prints its resident set beside the empty
# maximised window's, measured in the same run. Goal: at most 3 times, both times. The program
# stops scrolling after 4 minutes; it is stopped after 8 in any case.
#
#   bash benchmarks/selling_memory_benchmark.sh      (BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} >/dev/null
fi
cmake --build "$build" --target selling_memory_benchmark empty_maximised_window >/dev/null
program=$(realpath "$build/benchmarks/selling_memory_benchmark")
source benchmarks/private_xvfb.sh

(cd "$work" && DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" timeout 480 "$program")
