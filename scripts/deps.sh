#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, and the loopback test backend's server
# (npm packages from the committed lock, into build/backend/server). Safe to run again: it only installs what is
# missing, runs `apt-get update` once when it has something to install, and installs the server again only when
# the lock changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config ccache python3 openssl clang-format
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libvorbis-dev libmpg123-dev
    nlohmann-json3-dev libssl-dev libcurl4-openssl-dev
    libcairo2-dev librsvg2-dev sox libsox-fmt-all
    libgtest-dev libgmock-dev libbenchmark-dev
    libgl1-mesa-dri libegl-dev libgles-dev xvfb xauth
    fonts-dejavu-core fonts-dejavu-extra
    postgresql
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

# A node installed from elsewhere carries its own npm and conflicts with Debian's: only when the commands are missing.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "deps: installing ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The server's packages install without running their install scripts: none of them needs one.
server=build/backend/server
if ! cmp -s tools/backend/package-lock.json "$server/installed-lock.json"; then
    echo "deps: installing the test backend's server into $server"
    rm -rf "$server"
    mkdir -p "$server"
    cp tools/backend/package.json tools/backend/package-lock.json "$server/"
    (cd "$server" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp tools/backend/package-lock.json "$server/installed-lock.json"
fi
