#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite, then the navigation and database tests
# under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded tests under
# ThreadSanitizer and the fuzz targets for a bounded time. FEROLUND_QUICK=1 skips the
# sanitizer and fuzz passes. The whole suite's ctest summary is printed last.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="$(nproc)"
status=0

bash scripts/setup.sh --no-build || exit 1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
cmake --build build -j "$jobs" || exit 1

if [ "${FEROLUND_QUICK:-0}" != "1" ]; then
  # Every test binary checks for leaks at exit, with the suppressions of system libraries in
  # tests/LeakSuppressions.supp; an ASAN_OPTIONS or LSAN_OPTIONS value would override that.
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFEROLUND_SANITIZE=address,undefined \
        -DFEROLUND_BENCH=OFF >/dev/null || status=1
  cmake --build build-asan -j "$jobs" --target sanitize_tests || status=1
  (cd build-asan && ctest -L sanitize --output-on-failure -j "$jobs" --no-tests=ignore) || status=1

  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFEROLUND_SANITIZE=thread \
        -DFEROLUND_BENCH=OFF >/dev/null || status=1
  cmake --build build-tsan -j "$jobs" --target thread_tests || status=1
  # TSan needs the classic address-space layout on kernels with high mmap randomisation.
  (cd build-tsan && setarch "$(uname -m)" -R ctest -L threads --output-on-failure -j "$jobs" --no-tests=ignore) || status=1

  if [ -x scripts/fuzz.sh ]; then
    bash scripts/fuzz.sh || status=1
  fi
fi

(cd build && ctest --output-on-failure -j "$jobs") || status=1
exit $status
