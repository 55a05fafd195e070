#!/usr/bin/env bash
# Builds the game and opens a window onto a match of bots: this copy hosts a room (and
# watches from the stands), BOTS headless copies (default 4) join it and play. Close the
# window to end it. Extra arguments go to the hosting copy.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=OFF
cmake --build build/release --target kickwire kickwire-relay

game=build/release/game/kickwire
bots=${BOTS:-4}
out=$(mktemp)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -f "$out"
}
trap cleanup EXIT

"$game" --profile bot-match-host --host "Bot match" --command "/auto_assign true" \
    --auto-start 2 "$@" > "$out" &
host=$!
key=""
for _ in $(seq 1 100); do
    key=$(awk '/^room-created /{print $2; exit}' "$out")
    [ -n "$key" ] && break
    kill -0 "$host" 2>/dev/null || exit 1
    sleep 0.1
done
if [ -z "$key" ]; then
    echo "The host did not create a room." >&2
    exit 1
fi
echo "Room $key: $bots bots are joining."
names=(Ada Bruno Chen Dara Emre Femi Gio Hana Ivo Juno Kai)
for i in $(seq 1 "$bots"); do
    "$game" --headless --join "$key" --bot --profile "bot-$i" \
        --name "${names[$(( (i - 1) % ${#names[@]} ))]}" --label "$i" > /dev/null &
    pids+=($!)
done
wait "$host"
