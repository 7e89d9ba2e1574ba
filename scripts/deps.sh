#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need. Safe to run again: it only installs what
# is missing, and runs `apt-get update` once when it has something to install.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache python3 openssl clang-format
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libvorbis-dev libmpg123-dev
    nlohmann-json3-dev libssl-dev libcurl4-openssl-dev
    libcairo2-dev librsvg2-dev sox libsox-fmt-all
    libgtest-dev libgmock-dev libbenchmark-dev
    libgl1-mesa-dri libegl-dev libgles-dev xvfb xauth
    fonts-dejavu-core fonts-dejavu-extra
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "deps: installing ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
