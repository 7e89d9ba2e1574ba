#!/usr/bin/env bash
# Installs what is missing, builds the checked `ci` configuration and runs every test (all labels) once.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
bash scripts/format-check.sh

jobs=${JOBS:-$(nproc)}
cmake --preset ci
cmake --build --preset ci -j"$jobs"
ctest --test-dir build/ci -j"$jobs" --output-on-failure --timeout 300
