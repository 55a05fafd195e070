#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kickwire need, when any
# is missing. Uses sudo when not root.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build pkg-config git
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
    libboost-dev libssl-dev libcurl4-openssl-dev ca-certificates openssl
    nlohmann-json3-dev libtomlplusplus-dev libcli11-dev libsimdjson-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libhiredis-dev redis-server libzstd-dev
    clang clang-format xvfb xauth sox
    dpkg-dev file help2man
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All build dependencies are installed."
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
