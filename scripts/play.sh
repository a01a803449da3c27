#!/usr/bin/env bash
# Installs what is missing, builds Gorvald and starts it: one line per step,
# the rest (apt-get's, dpkg's and the build's output) into build/play.log,
# named if a step fails. The display is looked for first, so that a machine
# without one says so at once rather than after the build.
set -euo pipefail
cd "$(dirname "$0")/.."

# Whether a display answers: the Wayland compositor's socket or the X
# server's accepts a connection (perl-base, in every Debian, connects).
answers() { # SOCKET-PATH
    perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Peer => $ARGV[0]) or exit 1' "$1" 2>/dev/null
}
x_answers() { # DISPLAY
    local host=${1%%:*} number=${1#*:}
    number=${number%%.*}
    case $number in '' | *[!0-9]*) return 1 ;; esac
    if [ -z "$host" ] || [ "$host" = unix ]; then
        answers "/tmp/.X11-unix/X$number"
    else
        timeout 3 bash -c ": <>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
    fi
}
echo "play.sh: looking for a display"
wayland=${WAYLAND_DISPLAY:-}
[ -z "$wayland" ] || [ "${wayland#/}" != "$wayland" ] || wayland=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$wayland
if ! { [ -n "$wayland" ] && answers "$wayland"; } && ! { [ -n "${DISPLAY:-}" ] && x_answers "$DISPLAY"; }; then
    echo "play.sh: no display answers (DISPLAY='${DISPLAY:-}', WAYLAND_DISPLAY='${WAYLAND_DISPLAY:-}'): start it from a desktop session" >&2
    exit 1
fi

mkdir -p build
log=$(pwd)/build/play.log
: >"$log"
step() { # NAME COMMAND...
    local name=$1 start=$SECONDS
    shift
    echo "play.sh: $name"
    "$@" >>"$log" 2>&1 || {
        tail -n 20 "$log" >&2
        echo "play.sh: FAILED: $name (the whole output: $log)" >&2
        exit 1
    }
    echo "play.sh: $name: $((SECONDS - start)) s" >>"$log"
}
step "installing the packages the game needs (apt-get, when any is missing)" scripts/deps.sh play
# The game alone: no test or benchmark is built before it starts. (The
# default preset turns them on again for scripts/test.sh.)
step "configuring (build/)" cmake --preset default -DGORVALD_TESTS=OFF -DGORVALD_BENCH=OFF
step "building the game" cmake --build --preset default --target gorvald
echo "play.sh: starting build/gorvald"
exec build/gorvald
