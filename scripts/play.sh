#!/usr/bin/env bash
# Sets up, builds a release build and starts the game. Extra arguments go to kickwire.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=OFF
cmake --build build/release --target kickwire kickwire-relay
exec build/release/game/kickwire "$@"
