#!/usr/bin/env bash
# Installs what is missing, builds only the tool and the demo database, and starts the tool on it.
# It opens a window (a display is needed) and returns when the window is closed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target compulsa demo_db
exec build/app/compulsa "@Server=sqlite;@DbName=$PWD/build/demo/compulsa_demo.db;@Usuario=demo;@Password=demo;@UsuarioLogeado=OPERADOR;"
