#!/usr/bin/env bash
# Installs what is missing, builds, runs the benchmarks on a small database as a smoke test (no
# timing is judged), then every test with Qt offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
REPS=1 bash bench/run.sh 2000 >/dev/null 2>&1 || { echo "bench smoke failed"; exit 1; }
cd build && ctest --output-on-failure -j"$(nproc)"
