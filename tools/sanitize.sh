#!/usr/bin/env bash
# Builds the tests' configuration with a sanitizer in a tree of its own and
# runs the whole suite under it; any finding ends the process that made it,
# and so fails its test.
# Usage: tools/sanitize.sh [address|thread]   (default address)
#   address  AddressSanitizer with LeakSanitizer and UndefinedBehaviorSanitizer,
#            in ./build-asan; then every fuzz target and Vl2 (clang,
#            ./build-fuzz), each target from its seeds for VL_FUZZ_SECONDS (30)
#   thread   ThreadSanitizer, in ./build-tsan
#   VL_BUILD_DIR   the tree (default as above)
#   VL_JOBS        parallel compile jobs (default: every core)
#   VL_TEST_JOBS   parallel tests (default: VL_JOBS)
#   VL_TEST_TIME_SCALE  the slowdown the tests allow for (default 3, thread 8)
# Leaks that SDL and the libraries under it keep for the life of the process
# are suppressed by tools/sanitize/lsan.supp, each line with its reason.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-address}"
# The instrumented programs run as a slower machine would (ThreadSanitizer
# about three times slower than AddressSanitizer): a test's limit on the
# program's own speed grows by VL_TEST_TIME_SCALE (tests/Support/TestTimeScale.h).
case "$kind" in
  address) sanitize="address,undefined"; default_dir="$root/build-asan"; scale=3 ;;
  thread) sanitize="thread"; default_dir="$root/build-tsan"; scale=8 ;;
  *) echo "usage: tools/sanitize.sh [address|thread]" >&2; exit 2 ;;
esac
build="${VL_BUILD_DIR:-$default_dir}"
jobs="${VL_JOBS:-$(nproc)}"
test_jobs="${VL_TEST_JOBS:-$jobs}"
supp="$root/tools/sanitize"

start=$(date +%s)
bash "$root/tools/setup.sh"
if [ ! -f "$build/build.ninja" ] || ! grep -qx "VL_SANITIZE:STRING=$sanitize" "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Check -DVL_SANITIZE="$sanitize"
fi
cmake --build "$build" -j "$jobs"
built=$(date +%s)

# The test main gives each sanitizer an exit code of its own (86 to 89).
# A test runs the client under faketime, whose library is preloaded ahead of
# the sanitizer's runtime: it interposes only the clock, which is allowed.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
# SDL accelerates a window's surface through the GL library, which it loads
# and unloads again: what that library keeps is then reported from a module
# that is gone, which no suppression can name. The windows draw into X's own
# framebuffer instead, with the same pixels.
export SDL_FRAMEBUFFER_ACCELERATION=0
export VL_TEST_TIME_SCALE="${VL_TEST_TIME_SCALE:-$scale}"
# Each test program runs whole, as one process (VL_TEST_WHOLE, see
# cmake/TestShardsList.cmake): what one suite leaves for a later one, and what
# the program's exit finds, is seen as a player's run would meet it.
status=0
VL_TEST_WHOLE=1 ctest --test-dir "$build" -j "$test_jobs" --output-on-failure --timeout 3600 || status=$?
tested=$(date +%s)
echo "sanitize.sh $kind: build $((built - start)) s, tests $((tested - built)) s"

if [ "$kind" = address ]; then
  # libFuzzer comes with clang: the fuzz targets have a tree of their own.
  fuzz="$root/build-fuzz"
  seconds="${VL_FUZZ_SECONDS:-30}"
  if ! command -v clang++ > /dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" > /dev/null; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
  fi
  if [ ! -f "$fuzz/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Check -DVL_FUZZ=ON
  fi
  cmake "$fuzz" -DVL_FUZZ_SECONDS="$seconds" > /dev/null
  # The program too: its code is what the targets feed, and clang must build it whole.
  cmake --build "$fuzz" -j "$jobs" --target fuzzers Vl2
  fuzz_built=$(date +%s)
  ctest --test-dir "$fuzz" -L fuzz -j "$test_jobs" --output-on-failure || status=$?
  echo "sanitize.sh fuzz: build $((fuzz_built - tested)) s, ${seconds} s a target, runs $(($(date +%s) - fuzz_built)) s"
fi
exit $status
