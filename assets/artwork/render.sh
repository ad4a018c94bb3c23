#!/usr/bin/env bash
# Paints the application's pictures into assets/images (and the program icon into host/win32).
# Needs the Qt development files and qt6-image-formats-plugins (WebP), both in scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O1 -fPIC assets/artwork/render_artwork.cpp -o "$out/render_artwork" $(pkg-config --cflags --libs Qt6Widgets)
QT_QPA_PLATFORM=offscreen "$out/render_artwork" assets
