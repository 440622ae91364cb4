#!/usr/bin/env bash
# The Windows installer, tried the way a user meets it, under Wine in a
# profile of its own (through wine_run.sh): a silent install (/S) for this user
# only, the program started from where it was installed with nothing but what
# the installer put there, then a silent uninstall that leaves none of its
# files, shortcuts or registry entries.
#
# Usage: scripts/windows/installer_check.sh quorvel-<version>-setup.exe
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ -z "${WINEPREFIX:-}" ]]; then
  # The program listens on the add-on's one port: one holder at a time.
  QUORVEL_TEST_LOCKS=/tmp/quorvel-test-addon_port.lock exec "$here/wine_run.sh" --shell "${BASH_SOURCE[0]}" "$@"
fi
setup="$(realpath "$1")"
# Only what the installer put in place: no DLL folders of the build.
unset WINEPATH QUORVEL_TEST QT_QPA_PLATFORM
fail() { echo "[installer_check] $*" >&2; exit 1; }
unix_of() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel'

local_data="$(unix_of '%LOCALAPPDATA%')"
roaming="$(unix_of '%APPDATA%')"
home="$local_data/Programs/Quorvel"
shortcut="$roaming/Microsoft/Windows/Start Menu/Programs/Quorvel.lnk"
machine_wide="$(find "$WINEPREFIX/drive_c/Program Files" "$WINEPREFIX/drive_c/ProgramData" | sort)"

started=$SECONDS
wine "$setup" /S || fail "the silent install failed"
echo "[installer_check] installed in $((SECONDS - started)) s"
for file in quorvel.exe quorvel.ico uninstall.exe Qt6Core.dll Qt6Widgets.dll Qt6Sql.dll Qt6WebSockets.dll \
            Qt6Multimedia.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll \
            sqldrivers/qsqlite.dll extension/manifest.json; do
  [[ -f "$home/$file" ]] || fail "not installed: $file"
done
[[ -f "$shortcut" ]] || fail "no Start-menu entry"
wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 || fail "not listed among the user's programs"
[[ "$(find "$WINEPREFIX/drive_c/Program Files" "$WINEPREFIX/drive_c/ProgramData" | sort)" == "$machine_wide" ]] ||
  fail "the install wrote outside the user's folders"
echo "[installer_check] $(find "$home" -type f | wc -l) files, $(du -sm "$home" | cut -f1) MB"

# Started from the Start menu's target, the program opens its store and
# listens for the add-on; it runs on until it is ended.
wine "$home/quorvel.exe" >"$WINEPREFIX/program.log" 2>&1 &
program=$!
database="$roaming/Quorvel/quorvel.db"
for ((i = 0; i < 60; ++i)); do
  [[ -f "$database" ]] && grep -q "listening on" "$WINEPREFIX/program.log" && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.5
done
[[ -f "$database" ]] || fail "the installed program made no store; it said: $(cat "$WINEPREFIX/program.log")"
sleep 1
kill -0 "$program" 2>/dev/null || fail "the installed program ended; it said: $(cat "$WINEPREFIX/program.log")"
echo "[installer_check] the installed program runs"
wine taskkill /F /IM quorvel.exe >/dev/null 2>&1 || true
wait "$program" 2>/dev/null || true

# The uninstaller runs a copy of itself from the temporary folder and
# returns at once: its work is waited for.
wine "$home/uninstall.exe" /S || fail "the silent uninstall failed"
for ((i = 0; i < 60; ++i)); do
  [[ -e "$home" ]] || break
  sleep 0.5
done
[[ ! -e "$home" ]] || fail "left behind: $(find "$home" | head -20)"
[[ ! -e "$shortcut" ]] || fail "the Start-menu entry is left"
if wine reg query "$uninstall_key" >/dev/null 2>&1; then
  fail "still listed among the user's programs"
fi
[[ -f "$database" ]] || fail "the user's own data went with the program"
echo "[installer_check] uninstalled; the user's data stays"
