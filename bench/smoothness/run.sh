#!/usr/bin/env bash
# Plays matches through a relay with its network conditioner on: a headless host and BOTS
# headless bots per link, for SECONDS_PLAYED seconds of play each (default 30), and prints one table row per link and
# picture (adaptive, and the plain one with PLAIN=1) from the clients' state dumps.
#
#   bench/smoothness/run.sh                    # the four links, adaptive picture
#   PLAIN=1 bench/smoothness/run.sh            # the plain picture as well
#   LINKS="30:10:0.01 30:10:0.01:110" SECONDS_PLAYED=60 bench/smoothness/run.sh
#                                              # delay:jitter:stall chance[:stall ms]
#
# BUILD names a build directory with kickwire and kickwire-relay (default: a Release build in
# build/bench, made here). The machine is shared: the load average is printed with the table.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build/bench}"
if [ -z "${BUILD:-}" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF \
        -DKW_BUILD_BENCH=OFF > /dev/null
    cmake --build "$build" -j "${JOBS:-3}" --target kickwire kickwire-relay > /dev/null
fi
exec python3 "$root/bench/smoothness/smoothness.py" --root "$root" \
    --game "$build/game/kickwire" --relay "$build/relay/kickwire-relay" \
    --bots "${BOTS:-2}" --seconds "${SECONDS_PLAYED:-30}" \
    ${PLAIN:+--plain} ${LINKS:+--links $LINKS}
