#!/usr/bin/env bash
# The program's main job on the bundled demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOBZ_TESTS=OFF -DOBZ_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target obzornik
./build/release/shell/obzornik --help
