#!/bin/bash
# Installs what is missing, builds everything and runs every test: once as a normal
# build, once more with AddressSanitizer and UndefinedBehaviorSanitizer. Headless: Qt's
# offscreen platform on a private session bus.
set -euo pipefail
cd "$(dirname "$0")"

# The fonts are a desktop's set (proportional fallbacks beside fixed faces), so the tests
# prove the fixed-pitch stand-in where a "monospace" request can resolve to neither.
# xdg-open and the MIME database: the lister hands received files and HTML pages to the
# desktop through them (demo.sh installs this list too).
PACKAGES=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
          qt6-base-dev qt6-base-dev-tools libgl-dev dbus dbus-bin gzip coreutils poppler-utils
          fonts-dejavu-core fonts-noto-mono fonts-droid-fallback
          xdg-utils shared-mime-info)
# The FBB BBS, the peer of the tests labelled fbb; without it those tests are skipped.
OPTIONAL_PACKAGES=(fbb)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=() missing_optional=()
for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${OPTIONAL_PACKAGES[@]}"; do installed "$p" || missing_optional+=("$p"); done
if ((${#missing[@]} + ${#missing_optional[@]})); then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    ((${#missing[@]} == 0)) || $SUDO apt-get install -y -qq "${missing[@]}"
    for p in "${missing_optional[@]}"; do
        $SUDO apt-get install -y -qq "$p" ||
            echo "test.sh: package $p could not be installed; its tests will be skipped" >&2
    done
fi

[ "${1:-}" = "--install-only" ] && exit 0

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen

# CTEST_ARGS: more arguments for ctest.
run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
    dbus-run-session -- ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --timeout 300 \
        ${CTEST_ARGS:-}
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The tests against the real FBB BBS (label fbb) run in the normal build only: they take
# the BBS's own time, and the sanitizers see the same station code in the other tests.
CTEST_ARGS="-LE fbb" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DQIM_SANITIZE=ON -DQIM_BENCH=OFF
