#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed programs from an unrelated
# working directory: the game must find its data under the prefix, say where it looked when
# the data is gone, and the relay must answer --version.
# Usage: install_and_run.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
scratch=$(mktemp -d /tmp/kw-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"

fail() { echo "install_and_run: $*" >&2; exit 1; }

for f in bin/kickwire bin/kickwire-relay share/kickwire/data/teams.json \
         share/kickwire/assets/fonts/ZTNature-Medium.ttf share/kickwire/assets/icon/kickwire-128.png \
         share/applications/kickwire.desktop share/icons/hicolor/128x128/apps/kickwire.png \
         share/doc/kickwire/LICENSES lib/systemd/system/kickwire-relay.service \
         etc/default/kickwire-relay; do
    [ -e "$prefix/$f" ] || fail "$f was not installed"
done
grep -q "^ExecStart=$prefix/bin/kickwire-relay \$KICKWIRE_RELAY_ARGS$" \
    "$prefix/lib/systemd/system/kickwire-relay.service" || fail "the unit does not start the installed relay"

mkdir "$scratch/elsewhere" "$scratch/home"
cd "$scratch/elsewhere"
export HOME=$scratch/home KICKWIRE_GEO_URL= SDL_AUDIODRIVER=dummy
unset KICKWIRE_DATA_DIR KICKWIRE_RELAY_URL

"$prefix/bin/kickwire" --headless --frames 10 2> "$scratch/game.log" || {
    cat "$scratch/game.log" >&2; fail "the installed game did not run"; }
grep -q "Game data from $prefix/share/kickwire$" "$scratch/game.log" || {
    cat "$scratch/game.log" >&2; fail "the game did not take its data from the prefix"; }
if grep -q "failed to load" "$scratch/game.log"; then
    cat "$scratch/game.log" >&2; fail "an asset failed to load"
fi

[ "$("$prefix/bin/kickwire-relay" --version)" = "kickwire-relay $version" ] || fail "relay --version"
[ "$("$prefix/bin/kickwire" --version)" = "kickwire $version" ] || fail "game --version"

# Without its data the game ends at once and names the places it looked at.
mv "$prefix/share/kickwire" "$prefix/share/kickwire.away"
status=0
"$prefix/bin/kickwire" --headless --frames 10 2> "$scratch/missing.log" || status=$?
[ "$status" -eq 1 ] || fail "a game without data exited with $status, not 1"
grep -q "$prefix/share/kickwire" "$scratch/missing.log" || {
    cat "$scratch/missing.log" >&2; fail "the error does not name $prefix/share/kickwire"; }
echo "install_and_run: the installed programs run from $prefix"
