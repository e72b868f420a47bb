#!/usr/bin/env bash
# bench/run.sh [--rtt MS] [--kbps KBITS] [N ...]: builds databases of N articles shaped like the demo (10000 and 100000 by
# default) and runs every benchmark on each, printing the project against the bare SQL work.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j"$(nproc)" --target make_db bench_compulsa >/dev/null
rtt=""
kbps=0
if [ "${1:-}" = "--rtt" ]; then rtt="$2"; shift 2; fi
if [ "${1:-}" = "--kbps" ]; then kbps="$2"; shift 2; fi
sizes=("$@"); [ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for n in "${sizes[@]}"; do
  bash bench/make_bench_db.sh "$n" "$dir/bench_$n.db"
  echo "== $n artículos"
  # Each case in a process of its own: one case's memory does not weigh on the next.
  # Round trips per action, counted at no latency and timed at the latency asked for.
  for ms in 0 ${rtt}; do
    if [ "$ms" != 0 ] && [ "$kbps" != 0 ]; then echo "-- viajes al servidor, ${ms} ms por viaje, ${kbps} kbit/s"; else echo "-- viajes al servidor, ${ms} ms por viaje"; fi
    COMPULSA_KBPS="$([ "$ms" != 0 ] && echo "$kbps" || echo 0)" COMPULSA_RTT_MS="$ms" BENCH_CASO=Viajes QT_QPA_PLATFORM=offscreen build/bench/bench_compulsa "$dir/bench_$n.db" 2>/dev/null
  done
  for caso in "Cargar Lista" "Última página" "Todos los Articulos" "Importar planilla" "Vista previa" "Grabar y finalizar" "Grabar de nuevo" "Ensayar"; do
    BENCH_CASO="$caso" QT_QPA_PLATFORM=offscreen build/bench/bench_compulsa "$dir/bench_$n.db" "${REPS:-3}" 2>/dev/null
  done
  # A save against a file another process holds locked: one wait, one message.
  BENCH_CASO=Cerrojo QT_QPA_PLATFORM=offscreen build/bench/bench_compulsa "$dir/bench_$n.db" 2>/dev/null
  # Keys typed on the page that received every article.
  BENCH_CASO=Teclas QT_QPA_PLATFORM=offscreen build/bench/bench_compulsa "$dir/bench_$n.db" 2>/dev/null
done
# Files built to exhaust the import (the same for every size).
echo "== archivos hostiles"
BENCH_CASO=Archivos QT_QPA_PLATFORM=offscreen build/bench/bench_compulsa "$dir/bench_${sizes[0]}.db" 2>/dev/null
