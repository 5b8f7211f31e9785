#!/bin/bash
# Builds the programs the demo runs (QIMFWD, QIMBBS, QIM7PLUS, QIMEDIT when it is there, and
# the engine simulator qimpe_sim; no tests) and starts a demo station in a fresh station
# folder; see tools/demo_station.sh for its settings.
set -euo pipefail
cd "$(dirname "$0")"
./test.sh --install-only
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(QIMFWD QIMBBS QIM7PLUS qimpe_sim)
if cmake --build build --target help | grep -q '^QIMEDIT:'; then
    targets+=(QIMEDIT)
fi
cmake --build build -j "$(nproc)" --target "${targets[@]}"
exec tools/demo_station.sh build
