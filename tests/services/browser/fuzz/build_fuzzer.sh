#!/usr/bin/env bash
# Builds the add-on link's libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in its own build folder, and says how to run it.
#   tests/services/browser/fuzz/build_fuzzer.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
build="${1:-$root/build-fuzz}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DQUORVEL_FUZZ=ON -DQUORVEL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" --target fuzz_extension_link -j1
corpus="$root/tests/services/browser/fuzz/corpus"
echo "Run:  mkdir -p /tmp/link_corpus && $build/tests/services/browser/fuzz_extension_link -max_total_time=300 -max_len=4096 /tmp/link_corpus $corpus"
echo "New inputs land in /tmp/link_corpus; copy the few that matter (small ones) into $corpus."
