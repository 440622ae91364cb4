#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows into build-windows/ (or the
# folder given), with the Qt for Windows that scripts/windows/build_qt.sh
# builds once per machine. The webcam detector is not part of this build.
# With --tests, the test suite and the test doors it drives are built too.
#
# Usage: scripts/windows/build.sh [--tests] [build folder] [-- extra CMake options]
#   QUORVEL_JOBS     parallel compile jobs (default: the number of cores)
#   QUORVEL_QT_JOBS  the same for the Qt build, when Qt is not cached yet
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tests=OFF
if [[ "${1:-}" == --tests ]]; then
  tests=ON
  shift
fi
build="$root/build-windows"
if (($# > 0)) && [[ "$1" != -- ]]; then
  build="$(realpath -m "$1")"
  shift
fi
[[ "${1:-}" == -- ]] && shift
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
jobs="${QUORVEL_JOBS:-$(nproc)}"

qt="$("$here/build_qt.sh")"
echo "==> Qt for Windows: $qt"

# GoogleTest comes as source only; it is built for Windows once per build folder.
googletest="$build/googletest"
if [[ $tests == ON && ! -f "$googletest/install/lib/cmake/GTest/GTestConfig.cmake" ]]; then
  echo "==> Building GoogleTest for Windows"
  cmake -S /usr/src/googletest -B "$googletest/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$googletest/install" >/dev/null
  nice -n 10 cmake --build "$googletest/build" -j "$jobs" >/dev/null
  cmake --install "$googletest/build" >/dev/null
fi

echo "==> Configuring $build"
options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUORVEL_QT_MINGW="$qt"
         -DQUORVEL_TESTS=$tests -DQUORVEL_TEST_HOOKS=$tests -DQUORVEL_BENCHMARKS=OFF)
[[ $tests == ON ]] && options+=(-DGTest_DIR="$googletest/install/lib/cmake/GTest")
options+=("$@")
if [[ -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja "${options[@]}"
fi
echo "==> Building $build with $jobs jobs"
nice -n 10 cmake --build "$build" -j "$jobs"
