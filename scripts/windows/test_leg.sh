#!/usr/bin/env bash
# The Windows leg of ./test: Qt for Windows from the cache (built once when
# missing), the program and its tests cross-built, the tests under Wine (each
# in a Wine profile and on a display of its own), then a build without the
# test doors, its installer, and that installer's install-start-uninstall.
#
# Usage: scripts/windows/test_leg.sh [test build folder]   (the installer's
# build goes to the same folder with "-release" added)
#   QUORVEL_JOBS  parallel compile jobs (default: the number of cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(realpath -m "${1:-$root/build-windows}")"
release="$build-release"
started=$SECONDS

"$root/scripts/ensure_packages.sh" "$here/test_packages.txt"
"$here/build.sh" --tests "$build"
echo "==> Running the Windows tests under Wine"
(cd "$build" && ctest --output-on-failure -j 4 --timeout 600)

echo "==> The Windows installer"
"$here/build.sh" "$release"
cmake --build "$release" --target windows_installer
setup=("$release"/packaging/windows/quorvel-*-setup.exe)
"$here/installer_check.sh" "${setup[0]}"
echo "==> The Windows leg took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
