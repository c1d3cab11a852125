#!/usr/bin/env bash
# Plays the piece for a while with a click every 1-2 s on the stage button and prints the player's resident
# set every 30 s, then the slope of the resident set (MB/min) over everything after the first minute.
#
#   bench/soak.sh [--minutes N] [player arguments...]
#
# The player draws on the GPU renderer unless given `--window-renderer=cairo`. It always runs in its own
# virtual X server (so the clicks never reach a real desktop), with the null audio output unless
# ALSOFT_DRIVERS says otherwise. Pin it like any heavy command: `taskset -c 0-5 bench/soak.sh --minutes 10`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/bench/play-in-x.sh"
play_in_x "$0" minutes 10 "$@"
minutes=$count

start_player "$root/build/release/assets" /tmp/soak-player.$$.log "${player_args[@]}"
trap 'kill "$player" 2>/dev/null || true; wait "$player" 2>/dev/null || true' EXIT

# Says how the player ended, when it ended before the soak did.
ended() {
  local status=0
  wait "$player" || status=$?
  if [ "$status" -gt 128 ]; then
    echo "soak: the player ended $1 by signal $((status - 128)); its output is in /tmp/soak-player.$$.log" >&2
  else
    echo "soak: the player ended $1 with status $status; its output is in /tmp/soak-player.$$.log" >&2
  fi
  exit 1
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$player/status" 2>/dev/null || true; }

# The player's window: wait until it is mapped.
find_window "$player" 100
kill -0 "$player" 2>/dev/null || ended "before its window showed"
[ -n "$window" ] || { echo "soak: no player window after 10 s" >&2; exit 1; }

echo "soak: ${minutes} min, player arguments: ${player_args[*]:-(none)}, log: /tmp/soak-player.$$.log"
echo "  time_s  rss_mb"
start=$(date +%s)
end=$((start + minutes * 60))
next_sample=$start
next_click=$((start + 1))
samples=()
while :; do
  now=$(date +%s)
  kill -0 "$player" 2>/dev/null || ended "after $((now - start)) s"
  if [ "$now" -ge "$next_sample" ]; then
    kb=$(rss_kb)
    t=$((next_sample - start))
    samples+=("$t $kb")
    awk -v t="$t" -v kb="$kb" 'BEGIN { printf "%8d  %6.1f\n", t, kb / 1024 }'
    next_sample=$((next_sample + 30))
    [ "$t" -ge $((minutes * 60)) ] && break
  fi
  if [ "$now" -ge "$next_click" ] && [ "$now" -lt "$end" ]; then
    # Anywhere inside the window: the button's hit area covers the whole design area.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" $((WIDTH / 4 + RANDOM % (WIDTH / 2))) \
      $((HEIGHT / 4 + RANDOM % (HEIGHT / 2))) click 1
    next_click=$((now + 1 + RANDOM % 2))
  fi
  sleep 0.2
done

printf '%s\n' "${samples[@]}" | awk '
  { t[NR] = $1; mb[NR] = $2 / 1024 }
  $1 >= 60 { n++; sx += $1 / 60; sy += $2 / 1024; sxx += ($1 / 60) ^ 2; sxy += ($1 / 60) * ($2 / 1024) }
  END {
    printf "soak: start %.1f MB, end %.1f MB", mb[1], mb[NR]
    if (n >= 2 && n * sxx - sx * sx > 0)
      printf ", slope after the first minute %+.2f MB/min\n", (n * sxy - sx * sy) / (n * sxx - sx * sx)
    else
      printf ", too short for a slope after the first minute\n"
  }'
