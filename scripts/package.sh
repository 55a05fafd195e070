#!/usr/bin/env bash
# Builds the Debian packages (a Release build of just the programs, in build/pkg), lists
# their contents and runs the packaged programs from a scratch unpacking, so a packaging
# break fails CI. The packages end up in build/pkg/*.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=OFF
cmake --build build/pkg -j "$(nproc)"
rm -f build/pkg/*.deb
(cd build/pkg && cpack -G DEB)

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for deb in build/pkg/kickwire_*.deb build/pkg/kickwire-relay_*.deb; do
    echo "== $deb"
    dpkg-deb --field "$deb" Package Version Depends
    dpkg-deb -c "$deb"
    dpkg-deb -x "$deb" "$unpacked"
done

# The game writes and reads its replays with zstd: its package must pull the library in
# (dpkg-shlibdeps finds it from the program's libraries).
if ! dpkg-deb --field build/pkg/kickwire_*.deb Depends | grep -q libzstd1; then
    echo "package: kickwire does not depend on libzstd1" >&2
    exit 1
fi
# The relay's package must not pull in SDL: a server has no use for it.
if dpkg-deb --field build/pkg/kickwire-relay_*.deb Depends | grep -qi sdl; then
    echo "package: kickwire-relay depends on SDL" >&2
    exit 1
fi
for f in usr/bin/kickwire usr/bin/kickwire-relay usr/share/kickwire/data/teams.json \
         usr/share/applications/kickwire.desktop usr/share/icons/hicolor/256x256/apps/kickwire.png \
         usr/share/man/man6/kickwire.6 usr/share/man/man1/kickwire-relay.1 \
         usr/lib/systemd/system/kickwire-relay.service etc/default/kickwire-relay \
         usr/share/doc/kickwire/copyright usr/share/doc/kickwire-relay/copyright; do
    [ -e "$unpacked/$f" ] || { echo "package: $f is missing" >&2; exit 1; }
done

# The unpacked game runs from elsewhere and finds its data beside its bin/.
home=$(mktemp -d)
(cd / && HOME="$home" KICKWIRE_GEO_URL= SDL_AUDIODRIVER=dummy \
    "$unpacked/usr/bin/kickwire" --headless --frames 10)
rm -rf "$home"
"$unpacked/usr/bin/kickwire-relay" --version
if command -v systemd-analyze > /dev/null; then
    unit="$unpacked/usr/lib/systemd/system/kickwire-relay.service"
    # The unit's ExecStart points at /usr/bin, which need not exist here: only its syntax counts.
    systemd-analyze verify "$unit" 2>&1 | grep -v "is not executable\|man kickwire-relay" || true
    # The hardening, as systemd rates it (0 best, 10 worst): above 3.0 fails.
    systemd-analyze security --offline=yes --threshold=30 "$unit" | tail -n 1
fi
echo "Packages: $(ls build/pkg/*.deb | tr '\n' ' ')"
