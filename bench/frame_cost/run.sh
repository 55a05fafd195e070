#!/usr/bin/env bash
# Builds the frame-cost benchmark (Release) and measures an arena frame with 12 bots at
# 1280x720 on each renderer this machine has: SDL's software renderer and OpenGL (in a window
# of an X server: the running one, else a private Xvfb), and the software renderer under
# SDL's offscreen driver. Writes the table to docs/frame-cost.md (OUT=path for another file).
# FRAMES=N measured frames per row (default 600).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${OUT:-docs/frame-cost.md}
frames=${FRAMES:-600}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF > /dev/null
cmake --build build/bench --target frame_cost -j "${JOBS:-6}" > /dev/null
bench=build/bench/bench/frame_cost/frame_cost

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
    for n in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp > /dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        break
    done
fi

rows=()
row() { # video driver, renderer, antialiasing, base zoom
    local line
    if line=$(SDL_VIDEODRIVER=$1 SDL_AUDIODRIVER=dummy KW_LOG_LEVEL=warning "$bench" \
            --renderer "$2" --antialiasing "$3" --zoom "${4:-1.5}" --frames "$frames" \
            --markdown 2> /dev/null); then
        rows+=("$line")
        echo "$line"
    else
        echo "($1/$2: not available)"
    fi
}
if [ -n "${DISPLAY:-}" ]; then
    row x11 auto true # what the game picks by itself
    for r in software opengl opengles2; do
        for aa in true false; do row x11 "$r" "$aa"; done
    done
fi
for aa in true false; do row offscreen software "$aa"; done
# At base zoom 1.0 the camera's zoom follows the player-ball distance, so it glides often and
# the pitch is drawn straight (not from its layer) while it does.
row offscreen software true 1.0

# A section "## Earlier figures" of the old file is kept below the new table.
earlier=""
[ -f "$out" ] && earlier=$(awk '/^## Earlier figures/{keep=1} keep' "$out")
{
    echo "# Frame cost"
    echo
    echo "Written by \`bench/frame_cost/run.sh\` on $(date -u +%Y-%m-%d): one arena frame of a hosted"
    echo "match of 12 bots on the large field at 1280x720, $frames frames back to back (no vsync)"
    echo "on $(nproc) cores of $(awk -F': ' '/model name/{print $2; exit}' /proc/cpuinfo)."
    echo
    echo "CPU milliseconds per frame, median / 95th percentile. *update* (the bots, the match"
    echo "step, the view's update) and *draw* (building the frame: the arena's canvas calls,"
    echo "tessellation, queueing for SDL) are the game's own work on the main thread; *present*"
    echo "(the renderer running its queue and showing the frame) and *frame* (all of it) count"
    echo "every thread of the process. *fps* is what the frames reached back to back and *cores*"
    echo "the CPU time over the wall time (the X server's own work is not in it). At base zoom 1.0"
    echo "the camera's zoom follows the player-ball distance and glides often; while it glides the"
    echo "pitch is drawn straight instead of from its cached layer."
    echo
    echo "| renderer | video | antialiasing | base zoom | update | draw | present | frame | fps | cores |"
    echo "|---|---|---|---|---|---|---|---|---|---|"
    for r in "${rows[@]}"; do echo "$r"; done
    if [ -n "$earlier" ]; then
        echo
        echo "$earlier"
    fi
} > "$out"
echo "wrote $out"
