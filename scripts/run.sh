#!/usr/bin/env bash
# Installs what is missing, builds, builds the demo database when absent, and starts the tool on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
demo="$PWD/build/demo/compulsa_demo.db"
[ -f "$demo" ] || cmake --build build --target demo_db
exec build/app/compulsa "@Server=sqlite;@DbName=$demo;@Usuario=demo;@Password=demo;@UsuarioLogeado=OPERADOR;"
