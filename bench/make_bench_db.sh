#!/usr/bin/env bash
# make_bench_db.sh N OUT.db: a database shaped like the demo with N articles.
set -euo pipefail
n="$1"; out="$2"
here="$(cd "$(dirname "$0")/.." && pwd)"
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
sed "s/WHERE i < 2999)/WHERE i < $((n - 1)))/" "$here/db/demo.sql" > "$tmp"
rm -f "$out"
"$here/build/db/make_db" "$out" "$here/db/schema.sql" "$tmp"
