# Sourced by scripts/test and scripts/fuzz-long: the test builds and the environment their programs run in.
# Needs `root`, the tree's root, and runs from it.

# The options of the one clang build that the sanitized tests and the fuzz targets share (build/sanitize).
sanitized=(-DKITE_SANITIZE=ON -DKITE_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

# Sanitizers stop at the first report, from the build on (test discovery runs the test programs). The
# sanitized tests preload Mesa's driver, which keeps it loaded until the leak check (see CMakeLists.txt), so
# the sanitizer's runtime may come second; only that driver is suppressed (see the file).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:verify_asan_link_order=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
# No CCACHE_BASEDIR: a precompiled header records the absolute paths of its headers, so one cached from
# another checkout would make every header it holds count as a different file here (each included twice).
unset CCACHE_BASEDIR
# Precompiled headers: ccache caches the files that use them only with these relaxations.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Headless: a real window and GL ES context on Mesa, and OpenAL writing wave files.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1

# test_build DIR BENCH [cmake options...] [-- build options...]: configures the test build in DIR (benchmarks
# ON or OFF) with ccache when present, and builds it.
test_build() {
  local dir=$1 bench=$2 configure=() build=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  build=("$@")
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Test -DKITE_BENCH="$bench" "${launcher[@]}" "${configure[@]}" >/dev/null
  cmake --build "$dir" "${build[@]}"
}
