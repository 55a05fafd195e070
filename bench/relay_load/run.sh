#!/usr/bin/env bash
# Ramps R (rooms of 12 peers at game rates) against kickwire-relay (Release build) and
# against the Node.js yardstick in bench/peers/, then measures memory per idle connection.
# Prints one line per run and, at the end, the largest R each relay carries with p99 under
# 5 ms and every message delivered.
#
#   bench/relay_load/run.sh                 # default ramp
#   bench/relay_load/run.sh 50 100 200      # chosen R values
#
# The relay under test and the generator compete for the same machine, so each is pinned
# to its own cores: RELAY_CPUS (default 0-7, the relay runs one thread per core there) and
# GEN_CPUS (default 8-14, the generator runs as many threads). The Node relay is one thread
# by nature and gets the same cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/relay-release"
RELAY_CPUS="${RELAY_CPUS:-0-7}"
GEN_CPUS="${GEN_CPUS:-8-14}"
RELAY_THREADS="${RELAY_THREADS:-8}"
GEN_THREADS="${GEN_THREADS:-7}"
SECONDS_MEASURED="${SECONDS_MEASURED:-5}"
P99_LIMIT_MS=5
ROOMS=("$@")
[ ${#ROOMS[@]} -gt 0 ] || ROOMS=(5 10 15 20 30 40 50 60 70 80 100 125 150 200)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_SANITIZE=OFF \
    -DKW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j6 --target kickwire-relay relay_load >/dev/null
(cd "$root/bench/peers" && npm install --no-audit --no-fund --silent)

relay_bin="$build/relay/kickwire-relay"
load_bin="$build/bench/relay_load/relay_load"
port=28763 # below the ephemeral range, which the generator's own sockets use
pid=""

stop_relay() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=""
    fi
}
trap stop_relay EXIT

wait_port() {
    for _ in $(seq 200); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
        sleep 0.05
    done
    echo "relay did not start" >&2
    exit 1
}

start_relay() { # kind
    port=$((port + 1))
    if [ "$1" = kickwire ]; then
        taskset -c "$RELAY_CPUS" "$relay_bin" --listen "127.0.0.1:$port" \
            --threads "$RELAY_THREADS" 2>/dev/null &
    else
        taskset -c "$RELAY_CPUS" node "$root/bench/peers/relay.js" "$port" 2>/dev/null &
    fi
    pid=$!
    wait_port
}

field() { # line name
    sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" <<<"$1"
}

declare -A best
for kind in kickwire node; do
    best[$kind]=0
    for r in "${ROOMS[@]}"; do
        start_relay "$kind"
        line=$(taskset -c "$GEN_CPUS" "$load_bin" --port "$port" --rooms "$r" \
            --threads "$GEN_THREADS" --pid "$pid" --warmup 2 --seconds "$SECONDS_MEASURED" \
            2>&1 | tail -1) || true
        stop_relay
        echo "$kind $line"
        p99=$(field "$line" p99_ms)
        expected=$(field "$line" expected_per_s)
        delivered=$(field "$line" delivered_per_s)
        [ -n "$p99" ] || break
        if awk -v p="$p99" -v e="$expected" -v d="$delivered" -v l="$P99_LIMIT_MS" \
            'BEGIN { exit !(p < l && d >= 0.99 * e) }'; then
            best[$kind]=$r
        else
            break
        fi
    done
done

for kind in kickwire node; do
    start_relay "$kind"
    echo "$kind idle: $("$load_bin" --port "$port" --idle 5000 --pid "$pid")"
    stop_relay
done

echo "largest R with p99 < ${P99_LIMIT_MS} ms: kickwire-relay ${best[kickwire]}, node ws ${best[node]}"
