#!/usr/bin/env bash
# Builds Skyblade (release) and starts it. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target skyblade
exec ./build/release/skyblade "$@"
