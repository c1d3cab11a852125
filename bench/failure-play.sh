#!/usr/bin/env bash
# Plays the piece, under a virtual X server, from asset sets that each fail the listener in one way, and
# prints what the listener gets: whether an error box showed (a window titled "Error", with its size), what the player
# wrote on standard error, the warnings it logged, and how the run ended when the main window was then
# closed as a window manager closes it (WM_DELETE_WINDOW, which the close button and Alt+F4 send) while
# the box was still up, and how many of its processes were left after that.
#
#   bench/failure-play.sh [--seconds N] [player arguments...]
#
# The sets are made from the build's own demo assets:
#   nobundle    lib/vorpelline.zip missing: the player stays loading and says why in a box
#   cutbundle   lib/vorpelline.zip cut to half its size
#   elsewhere   the player started from a folder without its files: start-up ends with a box
#   nosong      data/audio/dawn.ogg missing, the stage clicked: one warning, the piece plays on
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/bench/play-in-x.sh"
play_in_x "$0" seconds 4 "$@"
seconds=$count

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
assets="$root/build/release/assets"

mkdir "$work/elsewhere"
for name in nobundle cutbundle nosong; do cp -rL "$assets" "$work/$name"; done
rm "$work/nobundle/lib/vorpelline.zip"
head -c "$(($(wc -c <"$assets/lib/vorpelline.zip") / 2))" "$assets/lib/vorpelline.zip" >"$work/cutbundle/lib/vorpelline.zip"
rm "$work/nosong/data/audio/dawn.ogg"

# Sends WM_DELETE_WINDOW to a window, as a window manager does for its close button and Alt+F4.
close_window() {
  python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
window = int(sys.argv[1])
e = ClientMessage(type=33, window=window, message_type=x.XInternAtom(d, b"WM_PROTOCOLS", 0), format=32)
e.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFlush(d)
EOF
}

for name in nobundle cutbundle elsewhere nosong; do
  dir="$work/$name"
  start_player "$dir" "$work/$name.out" "$work/$name.err" "${player_args[@]}"
  pid=$player
  find_window "$pid" 50
  main=$window
  for _ in $(seq 1 "$seconds"); do
    if [ "$name" = nosong ] && [ -n "$main" ]; then
      eval "$(xdotool getwindowgeometry --shell "$main" 2>/dev/null)" || true
      xdotool mousemove --window "$main" $((WIDTH / 2)) $((HEIGHT / 2)) click 1 2>/dev/null || true
    fi
    sleep 1
  done
  box=$(xwininfo -root -tree 2>/dev/null | grep -m 1 -o '"Error": ()  [0-9x]*' | grep -o '[0-9]*x[0-9]*$' || true)
  [ -n "$main" ] && close_window "$main"
  wait_end "$pid"
  sleep 0.3
  # What the player started and left running, counted by its process group and then ended.
  left=$(pgrep -c -g "$pid" -r R,S,D,T,t || true)
  kill -KILL -- "-$pid" 2>/dev/null || true
  echo "== $name: box ${box:+shown, }${box:-none}; after the close: exit $status, ${left:-0} processes left"
  echo "   standard error: $(paste -sd '|' "$work/$name.err")"
  echo "   warnings: $(grep -E 'WARNING|AnimeError' "$work/$name.out" | sort | uniq -c | sed 's/^ *//' | paste -sd '|' - || true)"
done
