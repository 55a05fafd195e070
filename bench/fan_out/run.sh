#!/usr/bin/env bash
# The host's upload with and without the relay's fan-out, measured from real processes: our
# relay (Release, one thread), a headless dedicated host and N headless bots, for each N
# given (default 1 5 11). For each run it prints the host's messages and bytes sent per
# second (from the host's state dump, which counts what its link sent, and from the kernel's
# counter of the host's TCP socket) and the relay's CPU for the one room.
#
#   bench/fan_out/run.sh            # 1, 5 and 11 clients, fan-out on and off
#   bench/fan_out/run.sh 11         # 11 clients only
#   SECONDS_MEASURED=20 bench/fan_out/run.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/relay-release"
SECONDS_MEASURED="${SECONDS_MEASURED:-10}"
CLIENTS=("$@")
[ ${#CLIENTS[@]} -gt 0 ] || CLIENTS=(1 5 11)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_SANITIZE=OFF \
    -DKW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j3 --target kickwire-relay kickwire >/dev/null
relay_bin="$build/relay/kickwire-relay"
game_bin="$build/game/kickwire"

work="$(mktemp -d /tmp/kw-fan-out.XXXXXX)"
pids=()
stop_all() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

cpu_ticks() { # pid: utime + stime in clock ticks
    awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

sent_of() { # dump file: "messages bytes mtime"
    python3 -c 'import json, os, sys
d = json.load(open(sys.argv[1]))
print(d["sent"]["messages"], d["sent"]["bytes"], os.stat(sys.argv[1]).st_mtime)' "$1"
}

socket_bytes() { # pid port: bytes the process's socket to the relay has sent
    ss -tinpH "( dport = :$2 )" 2>/dev/null | awk -v pid="pid=$1," '
        index($0, pid) { want = 1; next }
        want { for (i = 1; i <= NF; ++i) if ($i ~ /^bytes_sent:/) { sub(/bytes_sent:/, "", $i); print $i } ; want = 0 }'
}

running() { # dump file: the match runs
    python3 -c 'import json, sys
m = json.load(open(sys.argv[1]))["match"]
sys.exit(0 if not m["stopped"] and not m["countdown_active"] else 1)' "$1" 2>/dev/null
}

players() { # dump file
    python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["players"]))' "$1" \
        2>/dev/null || echo 0
}

game() { # name args...: starts a headless game in the background
    local name="$1"
    shift
    XDG_DATA_HOME="$work/data" KICKWIRE_STATE_DUMP="$work/$name.json" SDL_AUDIODRIVER=dummy \
        "$game_bin" --headless --relay "ws://127.0.0.1:$port" --geo-url "" --profile "$name" \
        "$@" >"$work/$name.out" 2>"$work/$name.err" &
    pids+=($!)
}

port=28900
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${CLIENTS[@]}"; do
    for mode in fan-out plain; do
        port=$((port + 1))
        rm -f "$work"/*.json
        flags=()
        [ "$mode" = plain ] && flags=(--no-multicast)
        "$relay_bin" --listen "127.0.0.1:$port" --threads 1 "${flags[@]}" 2>"$work/relay.err" &
        relay_pid=$!
        pids+=("$relay_pid")
        sleep 0.3
        game h --host --command "/auto_assign true" --auto-start "$n" --name Host
        host_pid=${pids[-1]}
        key=""
        for _ in $(seq 100); do
            key=$(sed -n 's/^room-created \(.*\)$/\1/p' "$work/h.out")
            [ -n "$key" ] && break
            sleep 0.1
        done
        for i in $(seq "$n"); do game "c$i" --join "$key" --bot --name "Bot$i"; done
        for _ in $(seq 300); do
            [ "$(players "$work/h.json")" -eq $((n + 1)) ] && running "$work/h.json" && break
            sleep 0.1
        done
        sleep 2
        read -r m0 b0 t0 < <(sent_of "$work/h.json")
        s0=$(socket_bytes "$host_pid" "$port")
        c0=$(cpu_ticks "$relay_pid")
        w0=$(date +%s.%N)
        sleep "$SECONDS_MEASURED"
        read -r m1 b1 t1 < <(sent_of "$work/h.json")
        s1=$(socket_bytes "$host_pid" "$port")
        c1=$(cpu_ticks "$relay_pid")
        w1=$(date +%s.%N)
        hz=$(getconf CLK_TCK)
        awk -v n="$n" -v mode="$mode" -v m0="$m0" -v m1="$m1" -v b0="$b0" -v b1="$b1" \
            -v t0="$t0" -v t1="$t1" -v s0="${s0:-0}" -v s1="${s1:-0}" -v c0="$c0" -v c1="$c1" \
            -v w0="$w0" -v w1="$w1" -v hz="$hz" 'BEGIN {
            dt = t1 - t0; w = w1 - w0
            printf "clients=%d mode=%s host_msgs_per_s=%.0f host_json_bytes_per_s=%.0f " \
                   "host_socket_bytes_per_s=%.0f host_mbit_per_s=%.2f relay_cpu_pct=%.2f\n",
                n, mode, (m1 - m0) / dt, (b1 - b0) / dt, (s1 - s0) / w, 8 * (s1 - s0) / w / 1e6,
                100 * (c1 - c0) / hz / w
        }'
        stop_all
    done
done
echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg)"
