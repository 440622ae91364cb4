#!/usr/bin/env bash
# Makes the Debian package from a build of its own: the program as built for
# users (no tests, no test doors), stripped. Prints the package's path.
# Usage: scripts/package.sh [build folder, default build-package]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-package}"
"$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_TESTS=OFF -DQUORVEL_TEST_HOOKS=OFF -DQUORVEL_BENCHMARKS=OFF >&2
echo "==> Packaging" >&2
rm -f "$build"/quorvel_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/quorvel_*.deb
