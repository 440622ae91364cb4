#!/usr/bin/env bash
# Compiles every Windows-only source (src/**/*_win32.cpp) with the mingw-w64
# cross compiler, so the Windows build keeps compiling while only Linux is
# built and tested here. Qt's headers are the host's, which compile for
# Windows as they are; objects are compiled, not linked.
# Usage: scripts/check_win32.sh [build folder, for the generated headers]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
compiler=x86_64-w64-mingw32-g++
command -v "$compiler" >/dev/null || { echo "error: $compiler is missing (package g++-mingw-w64-x86-64)" >&2; exit 1; }

mapfile -t sources < <(find "$root/src" -name '*_win32.cpp' | sort)
if ((${#sources[@]} == 0)); then
  echo "==> No Windows sources to compile"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Header-only libraries live in /usr/include beside glibc's headers, which must
# stay out of a Windows compile: they are reached through links of their own.
mkdir -p "$work/include"
ln -s /usr/include/nlohmann "$work/include/nlohmann"

qt="$(pkg-config --variable=includedir Qt6Core)"
includes=(-I"$root/src" -I"$build/generated" -isystem "$work/include" -isystem "$qt")
for module in QtCore QtGui QtWidgets QtNetwork QtWebSockets QtMultimedia QtSql; do
  includes+=(-isystem "$qt/$module")
done
flags=(-std=c++20 -O0 -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
       -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -DUNICODE -D_UNICODE)

echo "==> Compiling ${#sources[@]} Windows source(s) with $compiler"
failed=0
for source in "${sources[@]}"; do
  object="$work/$(basename "${source%.cpp}").o"
  if ! "$compiler" "${flags[@]}" "${includes[@]}" -c "$source" -o "$object"; then
    echo "error: ${source#"$root"/} does not compile for Windows" >&2
    failed=1
  fi
done
exit "$failed"
