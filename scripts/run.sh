#!/usr/bin/env bash
# Sets up, builds what running needs (the program merchant, its library app with the media
# library, and the sample backend; not the tests) and starts the application.
#
# With no backend configured (MERCHANT_CONFIG unset and the shipped config/merchant.json still
# naming the placeholder domain) it first starts the sample shop's local backend
# (build/sample_backend/sample_backend), points the application at it, and ends it when the
# application ends: sign in with the account "demo", password "demo1234".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh merchant sample_backend
BUILD_DIR=${BUILD_DIR:-build}
MERCHANT="$BUILD_DIR/host/merchant"

shipped="$BUILD_DIR/host/config/merchant.json"
[ -f "$shipped" ] || shipped=config/merchant.json
if [ -n "${MERCHANT_CONFIG:-}" ] || ! grep -q '"backendDomain": *"merchant-backend\.example"' "$shipped"; then
  exec "$MERCHANT" "$@"
fi

sample_backend="$BUILD_DIR/sample_backend/sample_backend"
if [ ! -x "$sample_backend" ]; then
  echo "run.sh: the sample backend did not start: $sample_backend is missing (build it with: cmake --build $BUILD_DIR --target sample_backend)" >&2
  exit 1
fi
settings_dir=$(mktemp -d)
backend_log="$BUILD_DIR/sample_backend.log"
coproc SAMPLE_BACKEND { exec "$sample_backend" "$settings_dir/merchant.json" 2>"$backend_log"; }
backend_pid=$SAMPLE_BACKEND_PID
stop_backend() {
  kill "$backend_pid" 2>/dev/null || true
  wait "$backend_pid" 2>/dev/null || true
  rm -rf "$settings_dir"
}
trap stop_backend EXIT
# The backend says "ready" once its settings file is written and it listens.
if ! read -r answer <&"${SAMPLE_BACKEND[0]}" || [ "$answer" != ready ]; then
  wait "$backend_pid" 2>/dev/null && status=0 || status=$?
  echo "run.sh: the sample backend did not start (exit status $status); it said:" >&2
  sed 's/^/  /' "$backend_log" >&2
  exit 1
fi
echo "No backend configured: using the sample shop's local backend (requests logged to $backend_log)."
echo "Sign in with the account \"demo\", password \"demo1234\"."
status=0
MERCHANT_CONFIG="$settings_dir/merchant.json" "$MERCHANT" "$@" || status=$?
exit $status
