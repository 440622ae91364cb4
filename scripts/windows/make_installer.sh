#!/usr/bin/env bash
# Makes quorvel-<version>-setup.exe with NSIS from a Windows build: gathers
# the program, every DLL it needs (followed through their imports, from the
# Qt for Windows and the posix-threads runtime), Qt's plugins, the add-on
# folder and the icon into a stage folder, then has makensis pack it with an
# uninstaller that removes exactly the files it installed.
#
# Usage: scripts/windows/make_installer.sh <quorvel.exe> <out folder> <version> <make_icons> <add-on folder> <DLL folder>...
# (the add-on folder is the build's Chromium one: Chrome, Edge and Brave load it)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
program="$1" out="$2" version="$3" make_icons="$4" addon="$5"
shift 5
dll_folders=("$@")
stage="$out/installer-stage"
objdump=x86_64-w64-mingw32-objdump

rm -rf "$stage"
mkdir -p "$stage"
cp "$program" "$stage/quorvel.exe"
qt="${dll_folders[0]}/.."
# The plugins Qt loads from beside the program: the window system, the store's
# driver, sound, TLS for the release site, the native style, pictures.
for plugin in platforms/qwindows sqldrivers/qsqlite multimedia/windowsmediaplugin tls/qschannelbackend \
              styles/qwindowsvistastyle imageformats/qico imageformats/qjpeg imageformats/qgif; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin.dll" "$stage/$plugin.dll"
done

# Every DLL an installed file imports that is not the system's own.
find_dll() {
  local folder
  for folder in "${dll_folders[@]}"; do
    [[ -f "$folder/$1" ]] && { echo "$folder/$1"; return 0; }
  done
  return 1
}
declare -A seen=()
pending=("$stage"/quorvel.exe "$stage"/*/*.dll)
while ((${#pending[@]} > 0)); do
  file="${pending[0]}"
  pending=("${pending[@]:1}")
  while read -r name; do
    [[ -n "${seen[${name,,}]:-}" ]] && continue
    seen[${name,,}]=1
    if found="$(find_dll "$name")"; then
      cp "$found" "$stage/$name"
      pending+=("$stage/$name")
    fi
  done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

cp -r "$addon" "$stage/extension"
QT_QPA_PLATFORM=offscreen "$make_icons" "$root/assets/agent_art.png" "$out/installer-icons" "$stage/quorvel.ico"

# The uninstaller's list: every file, then every folder, deepest first.
list="$out/uninstall_list.nsh"
(cd "$stage"
 find . -type f | sed 's|^\./||; s|/|\\|g' | sort | sed 's|.*|  Delete "$INSTDIR\\&"|'
 find . -mindepth 1 -type d | sed 's|^\./||; s|/|\\|g' | sort -r | sed 's|.*|  RMDir "$INSTDIR\\&"|'
) >"$list"

setup="$out/quorvel-$version-setup.exe"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DICON="$stage/quorvel.ico" -DOUTFILE="$setup" \
  -DUNINSTALL_LIST="$list" "$root/packaging/windows/quorvel.nsi"
echo "$setup"
