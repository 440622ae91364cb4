#!/usr/bin/env bash
# Configures (once) and builds the project into the given build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
shift || true
if [[ ! -f "$build/build.ninja" ]]; then
  echo "==> Configuring $build"
  cmake -S "$root" -B "$build" -G Ninja "$@"
fi
echo "==> Building $build"
cmake --build "$build" -j "$(nproc)"
