#!/usr/bin/env bash
# Builds Qt 6.4.2 for 64-bit Windows (qtbase, qtshadertools, qtwebsockets,
# qtmultimedia) from Debian's own source packages, with Debian's mingw-w64
# and Debian's host Qt tools of the same version, and prints the folder it
# is installed in.
#
# The result is kept outside the clone, in a folder named after a digest of
# everything that goes into it (this script, its package list, the toolchain
# file, the compiler, the source versions): a machine that has it pays
# nothing, a changed input builds a new one. The build runs in a temporary
# folder beside the cache and is moved into place only when complete, with its
# stamp written last, so a killed build leaves no half cache behind.
#
# Usage: scripts/windows/build_qt.sh
#   QUORVEL_CACHE    where caches live (default ~/.cache/quorvel)
#   QUORVEL_QT_JOBS  parallel compile jobs (default: the number of cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
jobs="${QUORVEL_QT_JOBS:-$(nproc)}"
cache_root="${QUORVEL_CACHE:-$HOME/.cache/quorvel}"
stamp_name=.quorvel-complete
mingw_include=/usr/x86_64-w64-mingw32/include
mingw_lib=/usr/x86_64-w64-mingw32/lib

"$root/scripts/ensure_packages.sh" "$here/packages.txt" >&2

# The sources are the versions of the host's Qt: the host tools must be of
# the very version that is cross-built.
source_of() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1"; }
sources=("$(source_of qt6-base-dev)" "$(source_of qt6-shadertools-dev)"
         "$(source_of qt6-websockets-dev)" "$(source_of qt6-multimedia-dev)"
         "$(source_of libsqlite3-0)")
digest="$( { cat "${BASH_SOURCE[0]}" "$here/packages.txt" "$toolchain"
             printf '%s\n' "${sources[@]}"
             x86_64-w64-mingw32-g++-posix --version | head -n 1
             dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
           } | sha256sum | cut -c1-16)"
cache="$cache_root/qt-mingw-$digest"
if [[ -f "$cache/$stamp_name" ]]; then
  echo "$cache"
  exit 0
fi

# One build per digest at a time: a second one waits and then takes the
# first one's result. Holding the lock, whatever work folder of this digest is
# left is a killed build's, and goes.
mkdir -p "$cache_root"
exec 9>"$cache_root/.qt-mingw-$digest.lock"
flock 9
if [[ -f "$cache/$stamp_name" ]]; then
  echo "$cache"
  exit 0
fi
rm -rf "$cache_root/.qt-mingw-$digest.build-"*
started=$SECONDS
work="$(mktemp -d "$cache_root/.qt-mingw-$digest.build-XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
prefix="$work/install"
log() { echo "==> $*" >&2; }

# An apt configuration of our own with the deb-src twins of the machine's
# Debian lines, its lists and caches in the work folder: the machine's apt
# sources and lists stay as they are.
fetch_sources() {
  local apt="$work/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  {
    grep -hs '^deb .*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | sed 's/^deb /deb-src /' || true
  } >"$apt/sources.list"
  local parts
  for parts in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$parts" ]] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      "$parts" >"$apt/sources.list.d/$(basename "$parts")"
  done
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  log "Fetching the source packages: ${sources[*]}"
  apt-get "${options[@]}" -q update >&2
  mkdir -p "$work/src"
  (cd "$work/src" && apt-get "${options[@]}" -q source "${sources[@]}" >&2)
}

# Debian's qtbase comes without the bundled SQLite: its amalgamation is made
# from Debian's sqlite3 source and put where Qt's SQLite driver looks for it.
make_sqlite_amalgamation() {
  local sqlite qtbase
  sqlite="$(find "$work/src" -maxdepth 1 -type d -name 'sqlite3-*' | head -n 1)"
  qtbase="$(find "$work/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"
  log "Making the SQLite amalgamation"
  mkdir -p "$work/sqlite-build" "$qtbase/src/3rdparty/sqlite"
  (cd "$work/sqlite-build" && "$sqlite/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
  cp "$work/sqlite-build/sqlite3.c" "$work/sqlite-build/sqlite3.h" "$qtbase/src/3rdparty/sqlite/"
}

build_and_install() {
  local folder="$1"
  nice -n 10 cmake --build "$folder" --parallel "$jobs" >&2
  cmake --install "$folder" >&2
}

build_qtbase() {
  local qtbase="$1" folder="$work/build/qtbase"
  log "Building qtbase with $jobs jobs"
  mkdir -p "$folder"
  (cd "$folder" && "$qtbase/configure" -prefix "$prefix" -release -shared -xplatform win32-g++ -qt-host-path /usr \
     -nomake examples -nomake tests -dbus-runtime -no-openssl -schannel -sql-sqlite -qt-sqlite -qt-zlib \
     -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -no-zstd -no-icu -no-feature-tabletevent \
     -no-feature-printsupport -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
     -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "${launcher[@]}" >&2)
  build_and_install "$folder"
}

build_module() {
  local name="$1" source="$2" folder="$work/build/$1"
  shift 2
  log "Building $name with $jobs jobs"
  mkdir -p "$folder"
  (cd "$folder" && "$prefix/bin/qt-configure-module" "$source" -- "${launcher[@]}" "$@" >&2)
  build_and_install "$folder"
}

# qtmultimedia's Windows code spells some headers with capitals that
# mingw-w64's and Qt's own spell in lower case (Windows does not mind);
# links with the capitals, searched last, bridge the two.
case_fixing_headers() {
  local links="$work/case-links" name
  mkdir -p "$links"
  for name in Mferror.h Mfidl.h Mfreadwrite.h Wmcodecdsp.h Dbt.h InitGuid.h Functiondiscoverykeys_devpkey.h; do
    ln -s "$mingw_include/${name,,}" "$links/$name"
  done
  ln -s "$prefix/include/QtCore/qurl.h" "$links/QUrl.h"
  echo "$links"
}

# Repeated builds (another digest, a killed build) find their objects again.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$work"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

fetch_sources
make_sqlite_amalgamation
src_of() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -n 1; }
build_qtbase "$(src_of qt6-base)"
build_module qtshadertools "$(src_of qt6-shadertools)"
build_module qtwebsockets "$(src_of qt6-websockets)"
links="$(case_fixing_headers)"
build_module qtmultimedia "$(src_of qt6-multimedia)" \
  -DCMAKE_CXX_FLAGS="-idirafter $links" \
  -DWMF_MF_LIBRARY="$mingw_lib/libmf.a" -DWMF_MFUUID_LIBRARY="$mingw_lib/libmfuuid.a" \
  -DWMF_MFPLAT_LIBRARY="$mingw_lib/libmfplat.a" -DWMF_MFCORE_LIBRARY="$mingw_lib/libmfcore.a" \
  -DWMF_PROPSYS_LIBRARY="$mingw_lib/libpropsys.a"

printf '%s\n' "${sources[@]}" >"$prefix/$stamp_name"
rm -rf "$cache"
mv -T "$prefix" "$cache"
minutes="$(( (SECONDS - started) / 60 )).$(( (SECONDS - started) % 60 * 10 / 60 ))"
log "Qt for Windows built in $minutes min with $jobs jobs: $cache"
echo "$cache"
