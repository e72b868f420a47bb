#!/usr/bin/env bash
# Installs what is missing, builds, runs the benchmarks on a small database as a smoke test (no
# timing is judged), then every test with Qt offscreen: once as the engine answers, once more with
# rows without ORDER BY reversed, as a server may send them, so that any reliance on their order
# shows.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
REPS=1 bash bench/run.sh 2000 >/dev/null 2>&1 || { echo "bench smoke failed"; exit 1; }
cd build
ctest --output-on-failure -j"$(nproc)"
echo "== again, rows without ORDER BY reversed"
COMPULSA_FILAS_INVERTIDAS=1 ctest --output-on-failure -j"$(nproc)" -E 'Package\.'
