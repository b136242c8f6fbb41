#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer) in build-fuzz and runs each for a bounded time from its seed corpus.
# FEROLUND_FUZZ_SECONDS sets the time per target (default 60). Exits non-zero when a target
# crashes or a sanitizer reports.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
seconds="${FEROLUND_FUZZ_SECONDS:-60}"
jobs="$(nproc)"

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFEROLUND_SANITIZE=address,undefined,fuzzer-no-link -DFEROLUND_FUZZ=ON -DFEROLUND_BENCH=OFF \
  -DBUILD_TESTING=OFF >/dev/null || exit 1
cmake --build build-fuzz -j "$jobs" --target navio_fuzz || exit 1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in navio_fuzz; do
  corpus="$work/$target"
  mkdir -p "$corpus"
  cp fuzz/corpus/* "$corpus/" 2>/dev/null || true
  # Real captures make good seeds when they are there.
  if [ -d ../shared/data/nmea ]; then
    for f in ../shared/data/nmea/*.log; do
      { printf '\000'; sed 's/$/\r/' "$f"; } | head -c 4096 >"$corpus/$(basename "$f")"
    done
  fi
  echo "fuzz: $target for ${seconds}s"
  if ! build-fuzz/bin/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/" -print_final_stats=1 "$corpus" 2>"$work/$target.log"; then
    status=1
    tail -n 60 "$work/$target.log" >&2
    for a in "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
      [ -e "$a" ] && { mkdir -p build-fuzz/artifacts; cp "$a" build-fuzz/artifacts/; echo "fuzz: kept $(basename "$a") in build-fuzz/artifacts" >&2; }
    done
  else
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
  fi
done
exit $status
