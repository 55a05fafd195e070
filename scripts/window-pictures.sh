#!/usr/bin/env bash
# Draws docs/window-*.png: each in-match window over a running match, at 1280x720, with no
# display (SDL's offscreen driver). A relay on a loopback port, a host that opens the window
# with --open-window (again once the match has started) and five headless bots that play. The
# preferences are drawn with --touch, so that their touch-controls group shows.
# BUILD names the build folder to use (default build/release, built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
if [ ! -x "$build/game/kickwire" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF \
        -DKW_BUILD_BENCH=OFF
    cmake --build "$build" --target kickwire kickwire-relay
fi
game=$build/game/kickwire
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data SDL_AUDIODRIVER=dummy

"$build/relay/kickwire-relay" --listen 127.0.0.1:0 2> "$work/relay.log" &
pids+=($!)
url=""
for _ in $(seq 1 50); do
    url=$(grep -o 'ws://127.0.0.1:[0-9]*' "$work/relay.log" | head -n 1 || true)
    [ -n "$url" ] && break
    sleep 0.1
done
[ -n "$url" ] || { echo "The relay did not start." >&2; exit 1; }

# One picture: the host runs FRAMES frames (the kickoff countdown is 5 s), then saves the last.
shoot() {
    local window=$1 out=$2
    shift 2
    local log=$work/$window.log
    SDL_VIDEODRIVER=offscreen "$game" --relay "$url" --geo-url "" --profile pictures-host \
        --name Host --label HO --host "Pictures" --command "/auto_assign true" --auto-start 2 \
        --open-window "$window" --frames 600 --screenshot "$out" "$@" > "$log" 2>&1 &
    local host=$!
    local key=""
    for _ in $(seq 1 100); do
        key=$(awk '/^room-created /{print $2; exit}' "$log")
        [ -n "$key" ] && break
        sleep 0.1
    done
    [ -n "$key" ] || { echo "The host did not create a room." >&2; exit 1; }
    local bots=()
    local names=(Ada Bruno Chen Dara Emre)
    for i in 1 2 3 4 5; do
        "$game" --relay "$url" --geo-url "" --headless --join "$key" --bot \
            --profile "pictures-bot-$i" --name "${names[$((i - 1))]}" --label "$i" \
            > /dev/null 2>&1 &
        bots+=($!)
    done
    wait "$host"
    for p in "${bots[@]}"; do kill "$p" 2>/dev/null || true; done
    wait "${bots[@]}" 2>/dev/null || true
    echo "$out"
}

shoot TeamWindow docs/window-team.png
shoot ChatWindow docs/window-chat.png --command "/help"
shoot MenuWindow docs/window-menu.png
shoot SetupWindow docs/window-setup.png
shoot PreferencesWindow docs/window-preferences.png --touch
