#!/bin/sh
# The tests' private session bus: "start DIR" runs a dbus-daemon listening at DIR/bus and
# keeps its process id in DIR/pid; "stop DIR" ends that daemon.
set -eu
action=$1
dir=$2

stop_daemon() {
    [ -f "$dir/pid" ] || return 0
    pid=$(cat "$dir/pid")
    # Only the daemon this script started, never a process that took over its id.
    if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = dbus-daemon ]; then
        kill "$pid"
    fi
    rm -f "$dir/pid"
}

case $action in
start)
    mkdir -p "$dir"
    stop_daemon  # one that a run killed half-way left behind
    rm -f "$dir/bus"
    dbus-daemon --session --fork --nopidfile --address="unix:path=$dir/bus" \
        --print-pid=1 >"$dir/pid"
    ;;
stop)
    stop_daemon
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
