#!/usr/bin/env bash
# Plays the piece in the states a desktop puts its window in, under a virtual X server with a window
# manager (openbox), and prints what each showed:
#   no display   DISPLAY unset, then naming no server: the exit status and what the player said
#   no GL        the GPU renderer with no usable GL driver (LIBGL_DRIVERS_PATH names an empty folder):
#                whether the player still plays after the play time, and what it said
#   full screen  --window-fullscreen=true: the window's size, the screen's far corner (the stage's white
#                when the piece is drawn at its design size in the opposite corner), whether a click near
#                that corner reached the stage button, and the window's size after each of two Alt+Return
#   minimised    the player's share of a core and the bytes its sound output wrote, over the play time shown
#                and then minimised; and the window's far corner shown and just after it is restored
# The last two run on each renderer.
#
#   bench/window-states.sh [--seconds N] [player arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/bench/play-in-x.sh"
play_in_x "$0" seconds 4 "$@"
seconds=$count

work=$(mktemp -d)
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$root/build/release/assets"
player="$root/build/release/vorpelline"
sleep 1

# What the player said, one line, without its progress traces.
said() { grep -v -e '^Source/' -e '^$' "$1" | paste -sd '|' - || true; }

# The colour of one screen pixel, as rrggbb.
pixel() {
  python3 - "$1" "$2" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
x.XGetImage.restype = ctypes.c_void_p
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
image = x.XGetImage(d, x.XDefaultRootWindow(d), int(sys.argv[1]), int(sys.argv[2]), 1, 1, 0xFFFFFFFF, 2)
print("%06x" % (x.XGetPixel(image, 0, 0) & 0xFFFFFF))
EOF
}

# Starts the player with the given arguments (and the environment in `env_args`), its log in $log and
# its sound in $wave; sets `pid` and `window`.
start() {
  log="$work/$1.log" wave="$work/$1.wav"
  shift
  printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$wave" >"$work/alsoft.conf"
  env ${env_args[@]+"${env_args[@]}"} ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf" \
    "$player" "${player_args[@]}" "$@" >"$log" 2>&1 &
  pid=$!
  find_window "$pid" 100
}

stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
bytes() { stat -c %s "$wave" 2>/dev/null || echo 0; }
size() { xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'; }

# The share of a core and the sound bytes over the play time.
measure() {
  local t0 b0
  t0=$(ticks) b0=$(bytes)
  sleep "$seconds"
  echo "$((($(ticks) - t0) * 100 / $(getconf CLK_TCK) / seconds))% of a core, sound +$(($(bytes) - b0)) bytes"
}

echo "== no display"
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
for display in "" ":$free"; do
  status=0
  env -u DISPLAY ${display:+DISPLAY=$display} timeout 20 "$player" "${player_args[@]}" >"$work/nodisplay.log" 2>&1 ||
    status=$?
  echo "DISPLAY=${display:-(unset)}: exit status $status; said: $(said "$work/nodisplay.log")"
done

echo "== no GL"
env_args=(LIBGL_DRIVERS_PATH="$work/no-drivers")
start nogl
sleep "$seconds"
running=no
kill -0 "$pid" 2>/dev/null && running=yes
stop
env_args=()
echo "still playing after ${seconds} s: $running; said: $(said "$log")"

read -r screen_w screen_h < <(xdotool getdisplaygeometry)
for renderer in opengl cairo; do
  echo "== full screen, $renderer"
  start "fs-$renderer" --window-fullscreen=true --window-renderer="$renderer"
  sleep 3
  echo "window $(size), far corner $(pixel $((screen_w - 4)) 4)"
  xdotool mousemove $((screen_w - 40)) $((screen_h - 40)) click 1
  sleep 1
  clicked=no
  grep -q '\[stageClick\]' "$log" && clicked=yes
  xdotool key --window "$window" alt+Return
  sleep 1
  left=$(size)
  xdotool key --window "$window" alt+Return
  sleep 1
  echo "click at the far corner reached the button: $clicked; Alt+Return: $left, again: $(size)"
  stop

  echo "== minimised, $renderer"
  start "min-$renderer" --window-renderer="$renderer"
  sleep 3
  xdotool mousemove --window "$window" 100 100 click 1
  sleep 1
  echo "shown:     $(measure)"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  corner=$(pixel $((X + WIDTH - 4)) $((Y + 4)))
  xdotool windowminimize "$window"
  sleep 1
  echo "minimised: $(measure)"
  xdotool windowactivate "$window"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "the window's far corner: $corner shown, $(pixel $((X + WIDTH - 4)) $((Y + 4))) just after restoring"
  stop
done
