#!/usr/bin/env bash
# Whole-process figures: time from exec to the main window being mapped, and
# the idle program's resident memory. Needs a display (./test --bench gives one).
set -euo pipefail
binary="${1:?usage: startup.sh path/to/quorvel}"
runs=5
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
times=()
for _ in $(seq 1 $runs); do
  start=$(date +%s%N)
  XDG_DATA_HOME="$home" "$binary" >/dev/null 2>&1 &
  pid=$!
  until xwininfo -name Quorvel 2>/dev/null | grep -q "IsViewable"; do sleep 0.002; done
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
  sleep 2
  rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "startup to window shown: median ${sorted[$((runs / 2))]} ms (runs: ${times[*]})"
echo "idle resident memory: $((rss_kb / 1024)) MB"
