#!/usr/bin/env bash
# Sets up, builds and runs every test: the CTest suite, the Windows-side compile check, and the
# readers' fuzzing for a few seconds, built with clang (Debian 12's clang 14 refuses some C++20
# that g++ takes, and nothing else builds with it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
bash scripts/check_win32.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
FUZZ_SECONDS=5 FUZZ_JOBS="$(nproc)" bash scripts/fuzz.sh
