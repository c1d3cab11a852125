# Sourced by the scripts here that play the piece; it defines four functions.
#
# play_in_x SCRIPT UNIT DEFAULT ARGS...: reads a leading "--UNIT N" of ARGS (a whole number; DEFAULT
# without it) into `count` and the rest into the array `player_args`, and sets the null audio output
# unless ALSOFT_DRIVERS says otherwise. Then, outside the virtual X server, it builds the Release player and
# the demo assets as scripts/run does and runs SCRIPT again inside a server of its own (so its clicks never
# reach a real desktop); inside the server it returns at once. Needs `root`, the tree's root.
play_in_x() {
  local script unit=$2
  script="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  count=$3
  shift 3
  if [ "${1:-}" = "--$unit" ]; then
    count=${2:-}
    shift $(($# >= 2 ? 2 : 1))
  fi
  case "$count" in
    '' | *[!0-9]*) echo "$(basename "$script" .sh): --$unit takes a whole number of $unit" >&2; exit 2 ;;
  esac
  player_args=("$@")
  export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
  [ -z "${PLAY_INSIDE_X:-}" ] || return 0
  cd "$root"
  scripts/setup
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKITE_TESTS=OFF -DKITE_BENCH=OFF \
    "${launcher[@]}" >/dev/null
  cmake --build build/release -j3 --target vorpelline demo_assets >/dev/null
  export PLAY_INSIDE_X=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$script" "--$unit" "$count" "$@"
}

# find_window PID TENTHS: the first mapped window of process PID into `window`, waiting up to TENTHS
# tenths of a second; empty when none showed by then or the process ended first.
find_window() {
  local pid=$1 tenths=$2
  window=""
  for _ in $(seq 1 "$tenths"); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
}

# wait_end PID: waits up to 5 seconds for process PID, a child of this shell, to end. Sets `status` to its
# exit status and `took` to the milliseconds waited; `status` is "stuck" when it had not ended by then and
# was killed (SIGKILL).
wait_end() {
  local pid=$1 start
  start=$(date +%s%N)
  status=stuck
  took=""
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      took=$((($(date +%s%N) - start) / 1000000))
      set +e
      wait "$pid"
      status=$?
      set -e
      return 0
    fi
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# start_player DIR OUT ERR ARGS...: starts the Release player in DIR with ARGS, its standard output going to
# OUT and its standard error to ERR (the same file when they are the same), and puts its id into `player`. The player leads a process group of its own, whose id is the player's: what
# it starts (its message box runs in a process of its own) stays in that group, so a script can count and
# end exactly what it started by that id (`pgrep -g "$player"`, `kill -- -"$player"`).
start_player() {
  local dir=$1 out=$2 err=$3
  shift 3
  if [ "$out" = "$err" ]; then
    (cd "$dir" && exec setsid "$root/build/release/vorpelline" "$@" >"$out" 2>&1) &
  else
    (cd "$dir" && exec setsid "$root/build/release/vorpelline" "$@" >"$out" 2>"$err") &
  fi
  player=$!
}
