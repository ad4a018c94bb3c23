#!/usr/bin/env bash
# Compiles every Windows source of the platform layer (and the host's Windows parts) with the
# MinGW-w64 cross compiler, so that the Windows side keeps building although this machine
# cannot run it. Syntax and types are checked against the Qt headers installed here.
set -euo pipefail
cd "$(dirname "$0")/.."
CXX=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
QT_INC=$(qmake6 -query QT_INSTALL_HEADERS)
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror -I. -I"$QT_INC" -I"$QT_INC/QtCore" -I"$QT_INC/QtGui" -I"$QT_INC/QtWidgets" -I"$QT_INC/QtNetwork")
status=0
shopt -s nullglob
for src in platform/win32/*.cpp host/win32/*.cpp; do
  if ! "$CXX" "${flags[@]}" "$src"; then
    echo "win32 check failed: $src" >&2
    status=1
  fi
done
# The resource script, with the version header the build generated: it must compile, and the
# icon must carry the name Qt takes the window icon from.
RC=${MINGW_WINDRES:-x86_64-w64-mingw32-windres}
resources=$("$RC" -I. -Ihost/win32 -I"${BUILD_DIR:-build}/host/generated" -O rc host/win32/merchant.rc) || {
  echo "win32 check failed: host/win32/merchant.rc" >&2
  status=1
}
if ! grep -q '"IDI_ICON1"' <<<"$resources"; then
  echo "win32 check failed: the program icon is not the resource IDI_ICON1" >&2
  status=1
fi
exit $status
