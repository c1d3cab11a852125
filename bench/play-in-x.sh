# Sourced by the scripts here that play the piece, with the calling script and its arguments: builds the
# Release player and the demo assets as scripts/run does, then runs the caller again inside a virtual X
# server of its own (so its clicks never reach a real desktop). Inside the server it returns at once.
if [ -z "${PLAY_INSIDE_X:-}" ]; then
  cd "$root"
  scripts/setup
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKITE_TESTS=OFF -DKITE_BENCH=OFF \
    "${launcher[@]}" >/dev/null
  cmake --build build/release -j3 --target vorpelline demo_assets >/dev/null
  export PLAY_INSIDE_X=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
