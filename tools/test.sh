#!/usr/bin/env bash
# Builds and runs every test with a preset (default, or asan for the sanitized pass).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
