#!/usr/bin/env bash
# Builds and runs the benchmarks (see bench/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORA_BENCH=ON
cmake --build build-bench --target bench_envio bench_lista bench_memoria bench_editor
export QT_QPA_PLATFORM=offscreen
for banco in bench_envio bench_lista bench_memoria bench_editor; do
  echo "== ${banco}"
  "build-bench/bench/${banco}"
done
