#!/usr/bin/env bash
# Runs one Windows program under Wine the way ctest runs a test: in a Wine
# profile of its own, on a private X display, and with nothing of either left
# when it ends. It is the Windows build's CMAKE_CROSSCOMPILING_EMULATOR.
#
# The profile is a copy of a template made once per machine and Wine version
# (`wineboot` takes seconds; a copy a fraction of one), with the fonts the
# screenshot references were drawn with linked into its Fonts folder.
#
# Usage: scripts/windows/wine_run.sh program.exe [arguments...]
#        scripts/windows/wine_run.sh --shell script [arguments...]
#   (--shell runs a bash script in that profile and display instead, for
#   checks that start several Windows programs one after another)
#   QUORVEL_CACHE       where the template lives (default ~/.cache/quorvel)
#   QUORVEL_WINE_PATH   folders (:-separated, Unix paths) searched for DLLs
#   QUORVEL_TEST_LOCKS  lock files (:-separated) held for the whole run
set -euo pipefail
cache_root="${QUORVEL_CACHE:-$HOME/.cache/quorvel}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko prompt: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
fonts=(/usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype/liberation2)

# Locks first: a test that shares a port waits before anything is started.
if [[ -n "${QUORVEL_TEST_LOCKS:-}" && -z "${QUORVEL_LOCKS_HELD:-}" ]]; then
  IFS=: read -r -a locks <<<"$QUORVEL_TEST_LOCKS"
  command=("$0" "$@")
  for ((i = ${#locks[@]} - 1; i >= 0; --i)); do
    command=(flock "${locks[i]}" "${command[@]}")
  done
  QUORVEL_LOCKS_HELD=1 exec "${command[@]}"
fi

# Raised whenever make_template makes a different profile.
template_version=2
template_of() {
  local digest
  digest="$( { echo "$template_version"; wine --version 2>/dev/null; ls "${fonts[@]}" 2>/dev/null; } |
             sha256sum | cut -c1-16)"
  echo "$cache_root/wine-prefix-$digest"
}

make_template() {
  local template="$1" work
  mkdir -p "$cache_root"
  exec 8>"$template.lock"
  flock 8
  [[ -f "$template/.quorvel-complete" ]] && return 0
  rm -rf "$template.build-"*
  work="$(mktemp -d "$template.build-XXXXXX")"
  WINEPREFIX="$work" DISPLAY= wineboot --init >/dev/null 2>&1
  WINEPREFIX="$work" wineserver -w
  local folder font
  for folder in "${fonts[@]}"; do
    for font in "$folder"/*.ttf; do
      [[ -e "$font" ]] && ln -sf "$font" "$work/drive_c/windows/Fonts/$(basename "$font")"
    done
  done
  # Debian's Wine comes without its own fonts: the families Windows programs
  # ask for by default are these, as on the Linux desktop the screenshot
  # references were drawn on.
  local family
  for family in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "Segoe UI" "Microsoft Sans Serif"; do
    WINEPREFIX="$work" DISPLAY= wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
      /v "$family" /d "DejaVu Sans" /f >/dev/null 2>&1
  done
  WINEPREFIX="$work" wineserver -w
  # The profile's links to the user's own folders would reach out of it.
  find "$work/drive_c/users" -maxdepth 3 -type l -delete
  touch "$work/.quorvel-complete"
  rm -rf "$template"
  mv "$work" "$template"
}

template="$(template_of)"
[[ -f "$template/.quorvel-complete" ]] || make_template "$template"
exec 8>&-

# A run ended by SIGKILL (ctest's time-out) could not clean up: whatever such
# a run left, its Wine processes and its profile, goes now.
for left in "${TMPDIR:-/tmp}"/quorvel-wine-*; do
  [[ -f "$left/owner" ]] || continue
  kill -0 "$(cat "$left/owner")" 2>/dev/null && continue
  WINEPREFIX="$left/prefix" wineserver -k 2>/dev/null || true
  rm -rf "$left"
done

run="$(mktemp -d "${TMPDIR:-/tmp}/quorvel-wine-XXXXXX")"
echo $$ >"$run/owner"
xvfb_pid=""
finish() {
  WINEPREFIX="$run/prefix" wineserver -k 2>/dev/null || true
  WINEPREFIX="$run/prefix" wineserver -w 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$run"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP
# Wine's own files are shared with the template by hard links (a profile is
# some 700 MB); what a program may write is a copy of its own.
cp -al "$template" "$run/prefix"
for own in system.reg user.reg userdef.reg drive_c/users drive_c/ProgramData "drive_c/Program Files"; do
  rm -rf "${run:?}/prefix/$own"
  cp -a "$template/$own" "$run/prefix/$own"
done
export WINEPREFIX="$run/prefix"

# A display of its own: the test's windows, Wine's and the programs' it starts.
exec 7<> <(:)
Xvfb -displayfd 7 -screen 0 1366x768x24 -nolisten tcp -auth /dev/null >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 number <&7 || { echo "[wine_run] no display" >&2; exit 1; }
exec 7>&-
export DISPLAY=":$number"

if [[ -n "${QUORVEL_WINE_PATH:-}" ]]; then
  path=""
  IFS=: read -r -a folders <<<"$QUORVEL_WINE_PATH"
  for folder in "${folders[@]}"; do
    path+="${path:+;}$(winepath -w "$folder" 2>/dev/null)"
  done
  export WINEPATH="$path"
fi

status=0
if [[ "$1" == --shell ]]; then
  shift
  bash "$@" || status=$?
else
  wine "$@" || status=$?
fi
exit "$status"
