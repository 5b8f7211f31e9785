#!/bin/bash
# A demonstration station in a fresh folder: the packet-engine simulator carrying a
# simulated FBB BBS with a mailbox of ready-made bulletins, then the forwarder QIMFWD and
# the lister QIMBBS from the build folder. Without QIMFWD it runs the command-line
# demonstration of the station's files instead.
#
#   tools/demo_station.sh [BUILD_FOLDER]        (default: build)
#
# DEMO_SECONDS=n   ends the demonstration after n seconds (default: when QIMFWD is closed,
#                  or on Ctrl-C)
# DEMO_SPEED=n     bytes per second on the simulated radio port (default 1200: 9600 bit/s)
# DEMO_FOLDER=dir  where the demonstration's folders are made (default: a new one in /tmp)
# QT_QPA_PLATFORM=offscreen runs the windows without a screen.
#
# The engine takes commands while the demonstration runs, for example
#   echo "post B ALL WW QQ1AA 800 Hello" > <demo folder>/engine.in
# (qimpe_sim --help lists them).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)

# Every program of the station meets on the session bus; without one, bring a private one.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/bus" ]; then
    exec dbus-run-session -- "$0" "$BUILD"
fi

MYCALL=QQ9ZZZ-1
BBSCALL=QQ9BBS
SPEED=${DEMO_SPEED:-1200}
SECONDS_LIMIT=${DEMO_SECONDS:-0}

find_program() {
    local name=$1 usual=$2
    if [ -x "$BUILD/$usual" ]; then
        echo "$BUILD/$usual"
    else
        find "$BUILD" -name "$name" -type f -perm -u+x 2>/dev/null | head -n 1
    fi
}

ENGINE=$(find_program qimpe_sim tools/qimpe_sim)
QIMFWD=$(find_program QIMFWD forwarder/qt/QIMFWD)
QIMBBS=$(find_program QIMBBS lister/qt/QIMBBS)
# The lister starts the station's other programs beside itself or from PATH.
QIM7PLUS=$(find_program QIM7PLUS sevenplus/QIM7PLUS)
QIMEDIT=$(find_program QIMEDIT editor/qt/QIMEDIT)
for program in "$QIM7PLUS" "$QIMEDIT"; do
    if [ -n "$program" ]; then PATH="$(dirname "$program"):$PATH"; fi
done
export PATH
FILES_DEMO=$(find_program station_demo tools/demo/station_demo)

DEMO=${DEMO_FOLDER:-$(mktemp -d "${TMPDIR:-/tmp}/qim-demo.XXXXXX")}
STATION=$DEMO/station
mkdir -p "$STATION" "$DEMO/bbs"
echo "station folder: $STATION"

# The station's settings, fitting the simulator: its call, the BBS's, the simulator's one
# port, every kind of frame in the monitor, read criteria that select some of the BBS's
# bulletins (and everything addressed to the station itself), and the lister's own message
# list, whose reader pane shows the selected message.
cat > "$STATION/QIMBBS.INI" <<EOF
[PACKET]
MYCALL=$MYCALL
PORT=0
PACLEN=230
MONITOR=62
BEACONEVERY=900
BTEXTFILE=BEACON.TXT
[BBS]
BBSCALL=$BBSCALL
READTO=DX KEPS AMSAT
READFROM=QQ4DD
LISTKIND=1
EOF
printf '%s mail station (demonstration)\r\n' "$MYCALL" > "$STATION/BEACON.TXT"

missing=()
[ -n "$QIMFWD" ] || missing+=("QIMFWD (forwarder/qt)")
[ -n "$QIMBBS" ] || missing+=("QIMBBS (lister/qt)")
if ((${#missing[@]})); then
    echo "not built yet: ${missing[*]}"
fi

pids=()
stop_all() {
    trap - INT TERM EXIT
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    exec 3>&- 2>/dev/null || true  # the engine ends when its input closes
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "${ENGINE_PID:-}" ]; then wait "$ENGINE_PID" 2>/dev/null || true; fi
}
trap 'stop_all; exit 130' INT TERM
trap stop_all EXIT

if [ -z "$QIMFWD" ]; then
    echo "running the command-line demonstration of the station's files instead"
    (cd "$STATION" && "$FILES_DEMO")
    if [ -n "$QIMBBS" ]; then
        (cd "$STATION" && exec "$QIMBBS") > "$DEMO/qimbbs.log" 2>&1 &
        pids+=($!)
        if ((SECONDS_LIMIT > 0)); then sleep "$SECONDS_LIMIT"; else wait "${pids[0]}" || true; fi
    fi
    exit 0
fi

if [ -z "$ENGINE" ]; then
    echo "the engine simulator qimpe_sim is not built in $BUILD" >&2
    exit 1
fi

# The engine with the BBS; it reads its commands from a pipe that this script holds open.
mkfifo "$DEMO/engine.in"
(cd "$DEMO/bbs" && exec "$ENGINE" --bbs "$BBSCALL" --mailbox MAILBOX --seed 24 \
    --bytes-per-second "$SPEED" < "$DEMO/engine.in") > "$DEMO/engine.log" 2>&1 &
ENGINE_PID=$!
exec 3> "$DEMO/engine.in"
for _ in $(seq 50); do
    grep -q '^READY' "$DEMO/engine.log" 2>/dev/null && break
    kill -0 "$ENGINE_PID" 2>/dev/null || break
    sleep 0.2
done
if ! grep -q '^READY' "$DEMO/engine.log" 2>/dev/null; then
    echo "the engine simulator did not start:" >&2
    cat "$DEMO/engine.log" >&2
    echo "(another station's engine on this bus? QIM_BUS_SUFFIX=name keeps stations apart)" >&2
    exit 1
fi
echo "engine simulator with BBS $BBSCALL (mailbox $DEMO/bbs/MAILBOX, log $DEMO/engine.log)"
echo "engine commands: echo 'post B ALL WW QQ1AA 800 Hello' > $DEMO/engine.in"

(cd "$STATION" && exec "$QIMFWD") > "$DEMO/qimfwd.log" 2>&1 &
pids+=($!)
FWD_PID=$!
if [ -n "$QIMBBS" ]; then
    sleep 1
    (cd "$STATION" && exec "$QIMBBS") > "$DEMO/qimbbs.log" 2>&1 &
    pids+=($!)
fi
echo "QIMFWD${QIMBBS:+ and QIMBBS} started; new bulletins reach the forwarder's list at once,"
echo "and it connects to the BBS for those it selected about three minutes later."

# A few bulletins come in while the station runs, their headers broadcast as they come.
# Each list frame the forwarder hears puts its connect off by three minutes (the BBS may
# have more to say), so they come seldom.
posts=("B ALL WW QQ4DD 900 Welcome to the demonstration station"
       "P QQ9ZZZ QQ9BBS QQ1AA 600 Sked tonight on 145.500?"
       "B DX WW QQ2BB 1500 Band openings this weekend"
       "B KEPS WW QQ3CC 2400 Orbital elements update")
next_post=5
post_index=0
start=$SECONDS
while kill -0 "$FWD_PID" 2>/dev/null; do
    elapsed=$((SECONDS - start))
    ((SECONDS_LIMIT > 0 && elapsed >= SECONDS_LIMIT)) && break
    if ((elapsed >= next_post && post_index < ${#posts[@]})); then
        echo "post ${posts[post_index]}" >&3
        post_index=$((post_index + 1))
        next_post=$((elapsed + 300))
    fi
    sleep 1
done

stop_all
messages=$(find "$STATION/BBS" -maxdepth 1 -iname '*.msg' | wc -l)
echo "station folder $STATION holds $messages downloaded message(s)"
