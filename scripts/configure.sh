#!/usr/bin/env bash
# Configures and builds the project into the given build folder. The options
# after the folder are applied every time, so ./run and ./test can share it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
shift || true
echo "==> Configuring $build"
if [[ -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" "$@" >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja "$@"
fi
echo "==> Building $build"
cmake --build "$build" -j "$(nproc)"
