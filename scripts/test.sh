#!/usr/bin/env bash
# Sets up, builds the test build (AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -g" \
    -DKW_SANITIZE=ON -DKW_BUILD_BENCH=OFF
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The fuzzer runs first so that CTest's summary is the last thing printed.
if [ -x tests/fuzz/run.sh ]; then
    echo "Fuzzing the relay's message handling (log: build/fuzz.log)"
    if ! tests/fuzz/run.sh > build/fuzz.log 2>&1; then
        tail -n 60 build/fuzz.log
        echo "The fuzzer found a crash: see build/fuzz.log" >&2
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units)' build/fuzz.log || true
fi
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300
