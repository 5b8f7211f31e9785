#!/bin/bash
# Builds everything and runs the station's demonstration in a fresh station folder.
set -euo pipefail
cd "$(dirname "$0")"
./test.sh --install-only
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
STATION=$(mktemp -d "${TMPDIR:-/tmp}/qim-station.XXXXXX")
echo "station folder: $STATION"
cd "$STATION"
"$OLDPWD/build/tools/demo/station_demo"
