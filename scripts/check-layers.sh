#!/usr/bin/env bash
# The layering check: every #include in engine/, relay/ and game/ must be one that the table
# below allows. A file belongs to the component of its folder; it may include its own
# component and the components listed after it, and nothing else. Library headers in angle
# brackets are allowed only in the components listed for them. Prints each forbidden
# include as FILE:LINE and exits 1 when there is one.
#
# The rules in words: engine never includes game; the match includes only engine/core;
# replication, chat and replays include no UI (engine/ui, game/arena/ui), and only replays
# include zstd; the view talks to the Platform interface (engine/core/platform.h), never to
# the apps of engine/platform; the relay includes only engine/core; only the shell
# (game/*.cpp, main.cpp) picks an app.
set -euo pipefail
cd "$(dirname "$0")/.."

# component: the components it may include besides itself.
read -r -d '' LAYERS <<'TABLE' || true
engine/core:
engine/media:       engine/core
engine/render:      engine/core engine/media
engine/ui:          engine/core engine/render engine/media
engine/net:         engine/core
engine/platform:    engine/core engine/render engine/media
relay:              engine/core
game/global:        engine/core engine/net relay
game/arena/match:   engine/core
game/arena/net:     engine/core game/arena/match game/global
game/arena/view:    engine/core engine/render engine/media game/arena/match game/global
game/arena/chat:    engine/core game/arena/match game/arena/net
game/arena/replay:  engine/core game/arena/match game/arena/net
game/arena/ui:      engine/core engine/render engine/media engine/ui game/global game/arena/match game/arena/net game/arena/view game/arena/chat game/arena/replay
game/arena:         engine/core engine/render engine/media engine/ui game/global game/arena/match game/arena/net game/arena/view game/arena/chat game/arena/replay game/arena/ui
game/lobby:         engine/core engine/render engine/media engine/ui game/global
game/splash:        engine/core engine/render engine/media engine/ui game/global
shell:              engine/core engine/render engine/media engine/ui engine/net engine/platform relay game/global game/arena/match game/arena/net game/arena/view game/arena/chat game/arena/replay game/arena/ui game/arena game/lobby game/splash
TABLE

# library header prefix: the components that may include it.
read -r -d '' LIBRARIES <<'TABLE' || true
SDL:                engine/media engine/render engine/platform
boost/:             engine/net relay
curl/:              engine/net
openssl/:           engine/net relay
hiredis/:           relay
toml++/:            game/global
zstd:               game/arena/replay
CLI/:               shell relay
TABLE

files=$(git ls-files --cached --others --exclude-standard -- engine relay game |
    grep -E '\.(h|hpp|cpp|cc)$' || true)
[ -n "$files" ] || exit 0

# shellcheck disable=SC2086
grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' $files |
awk -v layers="$LAYERS" -v libraries="$LIBRARIES" '
function component(path,    parts, n) {
    n = split(path, parts, "/")
    if (parts[1] == "engine" && n >= 3) return "engine/" parts[2]
    if (parts[1] == "relay") return "relay"
    if (parts[1] != "game") return ""
    if (n == 2) return "shell"
    if (parts[2] == "arena") {
        if (n >= 4 && (parts[3] == "match" || parts[3] == "net" || parts[3] == "view" ||
                       parts[3] == "chat" || parts[3] == "replay" || parts[3] == "ui")) return "game/arena/" parts[3]
        return "game/arena" # the arena scene and its bot
    }
    if (n >= 3) return "game/" parts[2]
    return ""
}
function load(text, table,    lines, i, n, key, rest) {
    n = split(text, lines, "\n")
    for (i = 1; i <= n; ++i) {
        if (lines[i] ~ /^#/ || lines[i] !~ /:/) continue
        key = lines[i]; sub(/:.*/, "", key)
        rest = lines[i]; sub(/^[^:]*:/, "", rest)
        table[key] = " " rest " "
    }
}
BEGIN { load(layers, allowed); load(libraries, library) }
{
    file = $0; sub(/:.*/, "", file)
    rest = $0; sub(/^[^:]*:/, "", rest)
    line = rest; sub(/:.*/, "", line)
    text = rest; sub(/^[^:]*:/, "", text)
    from = component(file)
    if (!(from in allowed)) {
        printf "%s:%s: %s is in no component of the layering table\n", file, line, file
        bad = 1; next
    }
    if (match(text, /"[^"]*"/)) {
        target = substr(text, RSTART + 1, RLENGTH - 2)
        to = component(target)
        if (to == from) next
        if (to != "" && index(allowed[from], " " to " ")) next
        printf "%s:%s: %s may not include \"%s\" (%s)\n", file, line, from,
               target, to == "" ? "outside the table" : to
        bad = 1
        next
    }
    if (match(text, /<[^>]*>/)) {
        target = substr(text, RSTART + 1, RLENGTH - 2)
        for (prefix in library) {
            if (index(target, prefix) == 1 && !index(library[prefix], " " from " ")) {
                printf "%s:%s: %s may not include <%s>\n", file, line, from, target
                bad = 1
            }
        }
    }
}
END { exit bad }
' && echo "check-layers: every include is allowed" || {
    echo "check-layers: includes outside the layering table (scripts/check-layers.sh)" >&2
    exit 1
}
