#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it. Arguments are passed to the game
# (for example --windowed).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

cmake --preset release
cmake --build --preset release -j"$(nproc)"
exec build/release/vorlune "$@"
