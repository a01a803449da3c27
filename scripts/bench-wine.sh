#!/usr/bin/env bash
# The Windows program's share of the processor under Wine, beside the X11
# build's, in one run: one virtual X server of 1280 x 1024 and one Wine prefix
# (cmake/wine-session.sh), the programs taken in turn, round after round, so
# that the machine's other work falls on all of them alike. For each: 10 s of
# the title screen and 10 s of play on 25 M in the 1024 x 768 window, the
# share of one core taken by all the program's threads, by the Wine server
# and by the X server, and the frames per second (GORVALD_FRAME_COUNT; the
# play run's count also holds the 2.5 s of title and stage intro before it).
# Each program ends with Escape, as a player ends it. Other work on the
# machine moves the figures by tens of percent: read the load average
# printed with each round.
#
#   scripts/bench-wine.sh [PROGRAM...]   each a gorvald.exe (run under Wine) or
#                                        a Linux build of the game (on X11);
#                                        by default build-windows/gorvald.exe
#                                        and build/gorvald
#   ROUNDS=N   rounds (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/game-window.sh
programs=("$@")
[[ ${#programs[@]} -gt 0 ]] || programs=(build-windows/gorvald.exe build/gorvald)
WINE64=${GORVALD_WINE64:-/usr/lib/wine/wine64}
WINESERVER=$(dirname "$WINE64")/wineserver64
[[ -x "$WINESERVER" ]] || WINESERVER=$(dirname "$WINE64")/wineserver
session=$(mktemp -d)
cmake/wine-session.sh start "$session" "$WINE64" >/dev/null
trap 'cmake/wine-session.sh stop "$session" "$WINESERVER"; rm -rf "$session"' EXIT
DISPLAY=:$(cat "$session/display")
export DISPLAY
hz=$(getconf CLK_TCK)
xserver=$(cat "$session/xvfb.pid")

ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The Wine server of this session's prefix (it starts with the first program).
wineserver_pid() {
    local pid
    for pid in $(pgrep wineserver || true); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" |
            grep -qx "WINEPREFIX=$session/wineprefix"; then
            echo "$pid"
            return
        fi
    done
}

# Runs program $1 through phase $2 (title or playing) and prints its shares.
measure() {
    local program=$1 phase=$2 pid wid='' log server program0 server0 x0 program1 server1 x1 frames
    log=$(mktemp)
    if [[ $program == *.exe ]]; then
        GORVALD_FRAME_COUNT=1 cmake/wine-session.sh run "$session" "$WINE64" "$program" 2>"$log" &
    else
        GORVALD_FRAME_COUNT=1 SDL_AUDIODRIVER=dummy "$program" 2>"$log" &
    fi
    pid=$! # the session's script and Wine's loader end in the program itself
    wid=$(game_window 300) # the splash comes first, then the 1024 x 768 window
    if [[ -z "$wid" ]]; then
        echo "$program: the game's window did not appear: $(cat "$log")" >&2
        kill "$pid" 2>/dev/null || true
        rm -f "$log"
        return 1
    fi
    xdotool windowfocus --sync "$wid"
    sleep 1 # the title's first second
    if [[ $phase == playing ]]; then
        xdotool keydown Return sleep 0.2 keyup Return
        sleep 2 # the stage intro
    fi
    server=
    [[ $program == *.exe ]] && server=$(wineserver_pid)
    program0=$(ticks "$pid") server0=$( [[ -n $server ]] && ticks "$server" || echo 0) x0=$(ticks "$xserver")
    sleep 10
    program1=$(ticks "$pid") server1=$( [[ -n $server ]] && ticks "$server" || echo 0) x1=$(ticks "$xserver")
    xdotool windowfocus --sync "$wid" keydown Escape sleep 0.2 keyup Escape
    wait "$pid" 2>/dev/null || true
    frames=$(grep -Eo '[0-9]+ frames in [0-9.]+ s' "$log" || true)
    printf '  %-8s %3d%% of one core, %s, X server %3d%%; %s\n' "$phase" \
        $(((program1 - program0) * 100 / (10 * hz))) \
        "$([[ -n $server ]] && echo "Wine server $(((server1 - server0) * 100 / (10 * hz)))%" || echo "no Wine server")" \
        $(((x1 - x0) * 100 / (10 * hz))) \
        "$([[ -n $frames ]] && awk '{printf "%.0f frames per second", $1 / $4}' <<<"$frames" || echo "no frame count")"
    rm -f "$log"
}

for round in $(seq "${ROUNDS:-3}"); do
    echo "== round $round: load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
    for program in "${programs[@]}"; do
        echo "$program"
        for phase in title playing; do
            measure "$program" "$phase"
        done
    done
done
