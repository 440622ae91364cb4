# Sourced by ./test: a virtual X desktop with a window manager, a session bus,
# a notification daemon and a sound server, for the tests labelled "desktop".
# Appends the pids it starts to the caller's `started` array.
display_number=99
while [[ -e "/tmp/.X${display_number}-lock" ]]; do display_number=$((display_number + 1)); done
export DISPLAY=":${display_number}"
echo "==> Starting a virtual desktop on $DISPLAY"
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR XDG_RUNTIME_DIR_CREATED="$XDG_RUNTIME_DIR"
fi
eval "$(dbus-launch --sh-syntax)"
started+=("$DBUS_SESSION_BUS_PID")
openbox >/dev/null 2>&1 &
started+=($!)
dunst >/dev/null 2>&1 &
started+=($!)
pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
  --load="module-null-sink sink_name=quorvel_test" --load="module-native-protocol-unix" \
  >/dev/null 2>&1 &
started+=($!)
# Let the window manager take the screen before any test maps a window.
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done
