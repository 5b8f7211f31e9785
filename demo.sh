#!/bin/bash
# Builds everything and starts a demo station (engine simulator, simulated BBS, forwarder
# and lister) in a fresh station folder; see tools/demo_station.sh for its settings.
set -euo pipefail
cd "$(dirname "$0")"
./test.sh --install-only
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
exec tools/demo_station.sh build
