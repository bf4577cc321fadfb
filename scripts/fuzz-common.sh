# shellcheck shell=bash
# What the fuzz scripts share (sourced, not run): building the fuzzers and finding them.
# Expects ROOT (the project folder) to be set.

# libFuzzer's limits: a single allocation above 64 MB and an input taking over 2 s are
# findings; a process above 1 GB too.
# shellcheck disable=SC2034 # used by the scripts that source this file
FUZZ_LIMITS=(-rss_limit_mb=1024 -malloc_limit_mb=64 -timeout=2)

# Configures and builds every fuzzer into BUILD (clang, without the SDL viewer and the tests).
# Extra arguments go to cmake's configure step (for example -DMORVEL_FUZZ_COVERAGE=ON).
fuzz_build() {
  local build=$1
  shift
  if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is needed (Debian: clang, libclang-rt-14-dev)" >&2
    return 2
  fi
  CXX=clang++ cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORVEL_BUILD_FUZZ=ON \
    -DMORVEL_BUILD_SDL=OFF -DMORVEL_BUILD_TESTS=OFF -DMORVEL_BUILD_BENCH=OFF \
    -DMORVEL_BUILD_TOOL=OFF "$@" >/dev/null
  cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" >/dev/null
}

# The names of the fuzzers built in BUILD, one a line: every executable fuzz/morvel_fuzz_NAME.
# A harness added to fuzz/CMakeLists.txt joins every script without a change here.
fuzz_harnesses() {
  local build=$1
  local f
  for f in "$build"/fuzz/morvel_fuzz_*; do
    if [ ! -f "$f" ] || [ ! -x "$f" ]; then
      continue
    fi
    basename "$f" | sed 's/^morvel_fuzz_//'
  done
}

# The input folders a fuzzer starts from, besides its working corpus: the committed corpus and
# the saved findings, where they exist.
fuzz_seed_dirs() {
  local name=$1
  [ -d "$ROOT/fuzz/corpus/$name" ] && echo "$ROOT/fuzz/corpus/$name"
  [ -d "$ROOT/tests/regressions/$name" ] && echo "$ROOT/tests/regressions/$name"
  return 0
}
