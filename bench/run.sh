#!/usr/bin/env bash
# Builds and runs the benchmarks (see bench/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORA_BENCH=ON
bancos=(bench_envio bench_lista bench_memoria
  bench_editor
  bench_dravik
  bench_reneva
  bench_importar
)
cmake --build build-bench --target "${bancos[@]}"
export QT_QPA_PLATFORM=offscreen
for banco in "${bancos[@]}"; do
  echo "== ${banco}"
  "build-bench/bench/${banco}"
done
