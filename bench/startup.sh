#!/usr/bin/env bash
# Whole-process figures: time from exec to the main window being mapped and to
# the splash's first frame being painted, and the idle program's resident
# memory. Needs a display (./test --bench gives one). A program from the test
# build runs as a test run, which reports its first splash frame on standard
# output (and keeps the webcam and the phone link off); a program built for
# users has no such report, so with "window" only the window is timed.
set -euo pipefail
binary="${1:?usage: startup.sh path/to/quorvel [window]}"
window_only=$([[ "${2:-}" == "window" ]] && echo yes || echo no)
runs=5
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mapped=()
painted=()
for _ in $(seq 1 $runs); do
  output="$home/output"
  : >"$output"
  start=$(date +%s%N)
  QUORVEL_TEST=true XDG_DATA_HOME="$home" HOME="$home" "$binary" >"$output" 2>&1 </dev/null &
  pid=$!
  shown=""
  frame=""
  until [[ -n "$shown" && -n "$frame" ]]; do
    if [[ -z "$shown" ]] && xwininfo -name Quorvel 2>/dev/null | grep -q "IsViewable"; then shown=$(date +%s%N); fi
    if [[ -z "$frame" ]] && { [[ $window_only == yes && -n "$shown" ]] || grep -q "splash shown" "$output"; }; then
      frame=$(date +%s%N)
    fi
    sleep 0.002
  done
  mapped+=($(( (shown - start) / 1000000 )))
  painted+=($(( (frame - start) / 1000000 )))
  sleep 2
  rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
echo "startup to window shown: median $(median "${mapped[@]}") ms (runs: ${mapped[*]})"
[[ $window_only == yes ]] || echo "startup to first splash frame: median $(median "${painted[@]}") ms (runs: ${painted[*]})"
echo "idle resident memory: $((rss_kb / 1024)) MB"
