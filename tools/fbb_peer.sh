#!/bin/bash
# A private FBB BBS (the Debian package fbb) in a folder of its own, as a telnet peer for
# tests: nothing outside the folder is read or written but the package's own files.
#
#   fbb_peer.sh start DIR CALL PASSWORD   sets up DIR, starts the BBS and registers the
#                                         user CALL with PASSWORD for telnet, with mail to
#                                         CALL routed to CALL, and the user QQ8OTH with the
#                                         same password; prints
#                                         "PORT <telnet port> PID <process id>"
#   fbb_peer.sh post DIR CALL PASSWORD TYPE TO TITLE FILE
#                                         CALL posts FILE's lines with the BBS's S command
#                                         (TYPE B or P); prints "POSTED <number> <bid>"
#   fbb_peer.sh stop DIR                  stops the BBS by its process id
#
# Exit code 3: the package is not installed.
set -uo pipefail
export LC_ALL=C

BBS_CALL=QQ9BBS
SYSOP=QQ9SYS
OTHER_CALL=QQ8OTH
XFBBD=${XFBBD:-/usr/sbin/xfbbd}
XFBBC=${XFBBC:-/usr/sbin/xfbbC}
FBB_LIB=${FBB_LIB:-/usr/lib/$(uname -m)-linux-gnu/fbb}
FBB_ETC=${FBB_ETC:-/etc/ax25/fbb}

fail() {
    echo "fbb_peer: $*" >&2
    exit 1
}

# A TCP port nobody listens on now.
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        (exec 9<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
    done
    fail "no free TCP port"
}

# Reads from descriptor 3 until TEXT has come; false after SECONDS without it.
expect_text() {
    local text=$1 seconds=${2:-10} seen="" c
    local end=$((SECONDS + seconds))
    while ((SECONDS <= end)); do
        if IFS= read -r -s -n 1 -d '' -t 1 c <&3; then
            seen+=${c:-$'\n'}
            [[ $seen == *"$text"* ]] && { REPLY=$seen; return 0; }
        elif (($? <= 128)); then
            break  # the BBS hung up
        fi
    done
    REPLY=$seen
    return 1
}

write_config() {
    local dir=$1 port=$2 call=$3
    mkdir -p "$dir"/{conf,data/wp,data/log,data/sat,docs,fbbdos/yapp} || fail "cannot make $dir"
    for i in 0 1 2 3 4 5 6 7 8 9; do mkdir -p "$dir/mail/mail$i" "$dir/binmail/mail$i"; done
    cp -r "$FBB_ETC"/. "$dir/conf/"
    # Messages are stored as posted, none held for the sysop.
    echo "# nothing refused or held" >"$dir/conf/reject.sys"
    # Mail to the user's call is routed to that call as a neighbour station, which has
    # its line in bbs.sys: the BBS calls nobody (no connect line) and proposes the mail
    # when the station forwards.
    printf '# the test station\nA %s\n  P A\n  B %s\n  F %s\n---------\n' \
        "$call" "$call" "$call" >"$dir/conf/forward.sys"
    {
        echo "# forward partners, all 80 lines"
        printf '01 %s\n' "$call"
        for i in $(seq 2 80); do printf '%02d\n' "$i"; done
    } >"$dir/conf/bbs.sys"
    SYSOP_PASSWORD=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
    printf '%s\n%s 63 1023 %s\n' "$SYSOP_PASSWORD" "$SYSOP" "$SYSOP_PASSWORD" >"$dir/conf/passwd.sys"
    echo "$SYSOP_PASSWORD" >"$dir/sysop.pw"
    # One telnet port; its address is the TCP port in hexadecimal.
    printf '# ports and TNCs\n 1 1\n 1 9 %X 0\n' "$port" >"$dir/conf/port.sys"
    printf '  0 0 0 0 0 0 0 0 00/01 ---- File-fwd.\n' >>"$dir/conf/port.sys"
    printf '  1 4 1 0 250 2 4 10 13/60 TUY Telnet\n' >>"$dir/conf/port.sys"
    cat >"$dir/fbb.conf" <<EOF
version = FBB7.0.11
callsign = $BBS_CALL.#TEST.QQ.EU
ssid = 0
qraloc = JO00AA
city = Test
name = Test
sysop = $SYSOP
data = $dir/data
config = $dir/conf
messages = $dir/mail
compressed = $dir/binmail
fbbdos = *,*,$dir/fbbdos,*,*,*,*,*
yapp = $dir/fbbdos/yapp
docs = $dir/docs
pg = $FBB_LIB/pg
fdir = $FBB_LIB/filter
sdir = $FBB_LIB/server
tdir = $FBB_LIB/tool
import = $dir/mail/mail.in
logs = OK
test = NO
fbbfwd = OK 160
fbbcomp = OK 3
askinfo = NO
EOF
}

# Lines to the sysop console, one at a time, each after the BBS has had time for the last.
console() {
    local dir=$1 console_port=$2
    shift 2
    {
        for line in "$@"; do
            sleep 0.3
            printf '%s\n' "$line"
        done
        sleep 0.5
    } | timeout 20 "$XFBBC" -c -r -h 127.0.0.1 -p "$console_port" -i "$SYSOP" \
        -w "$(cat "$dir/sysop.pw")" >>"$dir/console.log" 2>&1
}

start() {
    local dir=$1 call=$2 password=$3
    [ -x "$XFBBD" ] && [ -x "$XFBBC" ] || exit 3
    dir=$(cd "$(dirname "$dir")" && pwd)/$(basename "$dir")
    local port console_port
    port=$(free_port)
    console_port=$(free_port)
    write_config "$dir" "$port" "$call"
    export FBBCONF=$dir/fbb.conf
    # The first initialisation asks before it creates each file; unanswered it asks on
    # without end, so it gets a bounded supply of answers and a time limit.
    yes Y | head -c 4000 | (cd "$dir" && timeout 30 "$XFBBD" -i >"$dir/init.log" 2>&1)
    [ -f "$dir/data/dirmes.sys" ] || fail "the first initialisation failed (see $dir/init.log)"
    (cd "$dir" && exec setsid "$XFBBD" -p "$console_port" </dev/null >"$dir/xfbbd.log" 2>&1) &
    local pid=$!
    echo "$pid" >"$dir/pid"
    # The BBS ends with the process that started this script, also when that one dies
    # before it could call stop.
    local owner=$PPID
    (
        exec </dev/null >/dev/null 2>&1
        while kill -0 "$owner" && kill -0 "$pid"; do sleep 1; done
        kill "$pid"
    ) &
    local ready=""
    for _ in $(seq 100); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null &&
            (exec 3<>"/dev/tcp/127.0.0.1/$console_port") 2>/dev/null; then
            ready=1
            break
        fi
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$ready" ] || { stop "$dir"; fail "the BBS did not start (see $dir/xfbbd.log)"; }
    # The sysop's first visit asks nothing more with askinfo off; the user gets telnet
    # access (M) and the password. A second user, OTHER_CALL with the same password,
    # posts what the BBS must forward to CALL: it never sends a message back to where
    # it came from.
    console "$dir" "$console_port" "EU $call" Y M "W $password" "N Tester" "" \
        "EU $OTHER_CALL" Y M "W $password" "N Other" "" B
    grep -q "${call}-0 .*M" "$dir/console.log" || { stop "$dir"; fail "the user was not registered"; }
    grep -q "${OTHER_CALL}-0 .*M" "$dir/console.log" ||
        { stop "$dir"; fail "the second user was not registered"; }
    echo "$port" >"$dir/port"
    echo "PORT $port PID $(cat "$dir/pid")"
}

# Logs CALL in over telnet; descriptor 3 is the connection.
login() {
    local dir=$1 call=$2 password=$3
    exec 3<>"/dev/tcp/127.0.0.1/$(cat "$dir/port")" || fail "no telnet connection"
    expect_text "Callsign : " || fail "no callsign prompt: $REPLY"
    printf '%s\r' "$call" >&3
    expect_text "Password : " || fail "no password prompt: $REPLY"
    printf '%s\r' "$password" >&3
    expect_text "(H for help) >" || fail "no login: $REPLY"
}

post() {
    local dir=$1 call=$2 password=$3 type=$4 to=$5 title=$6 file=$7
    [ -r "$file" ] || fail "cannot read $file"
    login "$dir" "$call" "$password"
    printf 'S%s %s\r' "$type" "$to" >&3
    expect_text "Enter the title" || fail "no title prompt: $REPLY"
    printf '%s\r' "$title" >&3
    expect_text "/EX on a blank line) : " || fail "no text prompt: $REPLY"
    # The BBS takes a line at a time, ended by CR; it stores each with CR LF.
    local line
    while IFS= read -r line || [ -n "$line" ]; do
        printf '%s\r' "${line%$'\r'}" >&3
    done <"$file"
    printf '/EX\r' >&3
    expect_text "(H for help) >" 120 || fail "the message was not taken: $REPLY"
    # A bulletin's answer names its BID, a private message's its MID.
    local bid
    bid=$(grep -aoE '[BM]id: [^ ]*' <<<"$REPLY" | head -n 1 | cut -c6-)
    [ -n "$bid" ] || fail "no BID in the answer: $REPLY"
    printf 'B\r' >&3
    exec 3<&-
    echo "POSTED ${bid%%_*} $bid"
}

stop() {
    local dir=$1 pid
    [ -f "$dir/pid" ] || return 0
    pid=$(cat "$dir/pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    rm -f "$dir/pid"
}

case "${1:-}" in
    start) [ $# -eq 4 ] || fail "start DIR CALL PASSWORD"; start "$2" "$3" "$4" ;;
    post) [ $# -eq 8 ] || fail "post DIR CALL PASSWORD TYPE TO TITLE FILE"; post "${@:2}" ;;
    stop) [ $# -eq 2 ] || fail "stop DIR"; stop "$2" ;;
    *) fail "usage: fbb_peer.sh start|post|stop ..." ;;
esac
