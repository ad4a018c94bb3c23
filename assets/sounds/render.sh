#!/usr/bin/env bash
# Writes the application's sounds into assets/sounds (see render_sounds.cpp).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O1 assets/sounds/render_sounds.cpp -o "$out/render_sounds"
"$out/render_sounds" assets/sounds
