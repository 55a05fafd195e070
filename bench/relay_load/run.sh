#!/usr/bin/env bash
# Ramps R (rooms of 12 peers at game rates) against kickwire-relay (Release build, on
# RELAY_THREADS threads and on one) and against the two Node.js yardsticks in bench/peers/
# (ws and uWebSockets), then measures memory per idle connection. Prints one line per run
# and, at the end, the largest R each relay carries with p99 under 5 ms and at least
# 99.9 % delivered.
#
#   bench/relay_load/run.sh                 # default ramp, every relay
#   bench/relay_load/run.sh 50 100 200      # chosen R values
#   KINDS="kickwire node-uws" bench/relay_load/run.sh 100
#   IDLE=0 bench/relay_load/run.sh 100      # without the idle-memory runs
#   KEEP_GOING=1 bench/relay_load/run.sh    # every R, also past the first one over the limit
#
# The relay under test and the generator compete for the same machine, so each is pinned
# to its own cores: RELAY_CPUS (default 0-7, the relay runs one thread per core there) and
# GEN_CPUS (default 8-14, the generator runs as many threads). The Node relays are one
# thread by nature and get the same cores. "cpu_us_per_msg" is the relay's CPU time over
# the messages delivered. The kinds ending in -fanout run the same relay while the
# generator's hosts send each snapshot and state once for all members ("targets"), as the
# game does with a relay that offers it. The kickwire-spread kinds (not in the default list)
# deal the connections out evenly over the threads instead of filling them in order.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/relay-release"
RELAY_CPUS="${RELAY_CPUS:-0-7}"
GEN_CPUS="${GEN_CPUS:-8-14}"
RELAY_THREADS="${RELAY_THREADS:-8}"
GEN_THREADS="${GEN_THREADS:-7}"
SECONDS_MEASURED="${SECONDS_MEASURED:-5}"
P99_LIMIT_MS=5
KINDS="${KINDS:-kickwire kickwire-fanout kickwire-1t kickwire-1t-fanout node-ws node-uws}"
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
    case "$1" in
    kickwire | kickwire-fanout)
        taskset -c "$RELAY_CPUS" "$relay_bin" --listen "127.0.0.1:$port" \
            --threads "$RELAY_THREADS" 2>/dev/null &
        ;;
    kickwire-spread | kickwire-spread-fanout) # connections dealt out evenly over the threads
        taskset -c "$RELAY_CPUS" "$relay_bin" --listen "127.0.0.1:$port" \
            --threads "$RELAY_THREADS" --connections-per-thread 0 2>/dev/null &
        ;;
    kickwire-1t | kickwire-1t-fanout)
        taskset -c "$RELAY_CPUS" "$relay_bin" --listen "127.0.0.1:$port" --threads 1 \
            2>/dev/null &
        ;;
    node-ws) taskset -c "$RELAY_CPUS" node "$root/bench/peers/relay.js" "$port" 2>/dev/null & ;;
    node-uws)
        taskset -c "$RELAY_CPUS" node "$root/bench/peers/relay_uws.js" "$port" 2>/dev/null &
        ;;
    *)
        echo "unknown relay kind $1" >&2
        exit 2
        ;;
    esac
    pid=$!
    wait_port
}

field() { # line name
    sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" <<<"$1"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A best over
for kind in $KINDS; do
    best[$kind]=0
    for r in "${ROOMS[@]}"; do
        start_relay "$kind"
        fan_out=()
        [[ "$kind" == *-fanout ]] && fan_out=(--fan-out)
        line=$(taskset -c "$GEN_CPUS" "$load_bin" --port "$port" --rooms "$r" \
            --threads "$GEN_THREADS" --pid "$pid" --warmup 2 --seconds "$SECONDS_MEASURED" \
            "${fan_out[@]}" 2>&1 | tail -1) || true
        stop_relay
        echo "$kind $line"
        p99=$(field "$line" p99_ms)
        expected=$(field "$line" expected_per_s)
        delivered=$(field "$line" delivered_per_s)
        [ -n "$p99" ] || break
        if awk -v p="$p99" -v e="$expected" -v d="$delivered" -v l="$P99_LIMIT_MS" \
            'BEGIN { exit !(p < l && d >= 0.999 * e) }'; then
            [ -n "${over[$kind]:-}" ] || best[$kind]=$r
        else
            over[$kind]=1
            [ "${KEEP_GOING:-0}" = 1 ] || break
        fi
    done
done

for kind in $KINDS; do
    [ "${IDLE:-1}" = 0 ] && break
    [[ "$kind" == kickwire-1t* || "$kind" == *-fanout ]] && continue
    start_relay "$kind"
    echo "$kind idle: $("$load_bin" --port "$port" --idle 5000 --pid "$pid")"
    stop_relay
done

echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg)"
for kind in $KINDS; do
    echo "largest R with p99 < ${P99_LIMIT_MS} ms, $kind: ${best[$kind]}"
done
