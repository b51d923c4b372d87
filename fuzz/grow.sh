#!/bin/sh
# Grows the kept corpora with libFuzzer: builds the fuzz targets with clang into
# build-fuzz/, runs each target for the given number of seconds (on a scratch
# folder started from fuzz/corpus/<target>/, with its dictionary when there is
# one and the leak suppressions of the system's Vorbis libraries), then merges
# back into fuzz/corpus/<target>/ the new inputs that reach code its corpus did
# not. An input that breaks something is left in build-fuzz/findings/<target>/
# (the run goes on past it); the script then ends with status 1 and names the
# folder. Once the fault is mended, keep the input in the corpus as a regression
# input (the replay among the tests runs it on every change).
#
# Usage: fuzz/grow.sh [SECONDS] [TARGET...]   (default: 60 seconds, every target)
# Environment: FUZZ_JOBS targets run side by side (default: the processor count).
# Needs: clang (its libFuzzer runtime), and what the ordinary build needs.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(for src in fuzz/*.cpp; do basename "$src" .cpp; done | grep -vx replay_main)
fi
jobs=${FUZZ_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTROVA_FUZZ=ON -DZENTROVA_TESTS=OFF -DZENTROVA_BENCH=OFF >/dev/null
set --
for target in $targets; do
  [ -f "fuzz/$target.cpp" ] || { echo "no fuzz target $target" >&2; exit 2; }
  set -- "$@" "fuzz_$target"
done
cmake --build build-fuzz -j "$(nproc)" --target "$@"

# As in the replays: an allocation too large to make returns null, as it does
# outside the sanitizer.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export LSAN_OPTIONS="suppressions=$root/fuzz/vorbis_leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=dummy

# Fuzzes one target into its scratch folder (in a child process, so the run goes
# on past an input that breaks something), then merges; status 1 when it found
# something (an input that is only slow, kept as slow-unit-*, is not counted).
run_target() {
  target=$1
  program="$root/build-fuzz/fuzz/fuzz_$target"
  scratch="$root/build-fuzz/grown/$target"
  findings="$root/build-fuzz/findings/$target"
  log="$root/build-fuzz/grown/$target.log"
  rm -rf "$scratch"
  mkdir -p "$scratch" "$findings" "fuzz/corpus/$target"
  found_before=$(ls "$findings" | grep -vc "^slow-unit-" || true)
  set -- -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -artifact_prefix="$findings/"
  [ -f "fuzz/dict/$target.dict" ] && set -- "$@" -dict="fuzz/dict/$target.dict"
  "$program" "$@" "$scratch" "fuzz/corpus/$target" >"$log" 2>&1 || true
  runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -n 1)
  before=$(ls "fuzz/corpus/$target" | wc -l)
  "$program" -merge=1 "fuzz/corpus/$target" "$scratch" >>"$log" 2>&1
  after=$(ls "fuzz/corpus/$target" | wc -l)
  found=$(($(ls "$findings" | grep -vc "^slow-unit-" || true) - found_before))
  echo "$target: ${runs:-?} runs, $((after - before)) new inputs kept ($after in all)," \
    "$found inputs that break something"
  if [ "$found" -gt 0 ]; then
    echo "$target: see $findings/ and $log" >&2
    return 1
  fi
}

mkdir -p build-fuzz/grown
status=0
running=0
pids=""
for target in $targets; do
  run_target "$target" &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    for pid in $pids; do wait "$pid" || status=1; done
    pids=""
    running=0
  fi
done
for pid in $pids; do wait "$pid" || status=1; done
exit "$status"
