#!/usr/bin/env bash
# Builds Skyblade and runs the whole test suite (headless).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --e2e
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
