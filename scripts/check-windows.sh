#!/usr/bin/env bash
# Compiles the Windows platform layer with the mingw-w64 cross compiler (syntax and types
# only, against this machine's Qt headers), so that code which only builds on Windows is
# checked on every CI run. Skips with a note when the cross compiler is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
CXX=""
for c in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  if command -v "$c" >/dev/null; then CXX="$c"; break; fi
done
if [ -z "$CXX" ]; then
  echo "check-windows: no mingw-w64 cross compiler (apt package g++-mingw-w64-x86-64-posix); skipped"
  exit 0
fi
Q="$(qmake -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt5)"
# -Wno-attributes: the Linux Qt headers carry no dllimport markers. UNICODE as Qt's own
# Windows builds define it.
"$CXX" -std=c++17 -fsyntax-only -Wall -Wextra -Werror -Wno-attributes -DQT_NO_CAST_FROM_ASCII \
  -DUNICODE -D_UNICODE -I"$Q" -I"$Q/QtCore" -I"$Q/QtGui" -Isrc/core src/core/mapdrive.cpp
echo "check-windows: src/core/mapdrive.cpp compiles for Windows"
