#!/usr/bin/env bash
# Builds the release preset and prints the medians of every benchmark program
# in bench/ (9 repetitions each): drawing a frame against its floor, the
# synthesiser's fill, the game update, the surface queries and showing a
# frame, each program pinned to one core when taskset is there (but showing a
# frame, PresentBench, runs unpinned in a 1920 x 1080 virtual X server when
# xvfb-run is there: a software OpenGL works on threads of its own). Then the
# game itself in a virtual X server (needs xvfb-run and xdotool), on both ways
# of showing a picture: the share of one core it takes over 10 s of the title
# screen and over 10 s of play on 25 M, its threads, its resident memory and
# its frames per second. Then the same on Wayland (needs sway and
# wtype; as root it runs as an unprivileged user of its
# own, since sway refuses root): a headless sway drawing with the processor
# alone, the game on the way it picks there (its own shared-memory buffers),
# with the compositor's share beside the X server's. Other work on the
# machine moves the figures by tens of percent: run it when quiet, and read
# the load average printed with each program.
#
#   scripts/bench.sh [FILTER]   only the benchmark programs whose name contains
#                               FILTER; "program" for the game alone
#
#   CORE=N       the core to pin the benchmarks to (default: the last one)
#   BUILD_DIR=D  build in D instead of the preset's build/ (Release as well)
set -euo pipefail
cd "$(dirname "$0")/.."

# The game measured from inside xvfb-run: $1 is the program. Each of the two
# ways of showing a picture (GORVALD_PRESENT): the texture, which in a
# virtual X server runs on Mesa's llvmpipe and its threads, and the window
# surface, scaled by the game itself and sent by shared memory (what the game
# picks by itself here). For each, 10 s of the title screen and 10 s of play
# on 25 M in the 1024 x 768 window: the share of one core taken by all the
# program's threads and by its main thread, the number of threads, the
# resident memory, and the frames per second (the program counts its frames
# when GORVALD_FRAME_COUNT is set and prints them as it ends; the play run's
# count also holds the 2.5 s of title and stage intro before it).
measure_program() {
    local hz path phase
    hz=$(getconf CLK_TCK)
    for path in texture surface; do
        echo "path: $path"
        for phase in title playing; do
            measure_phase "$1" "$path" "$phase" "$hz" || return 1
        done
    done
}
measure_phase() {
    local pid wid= log
    log=$(mktemp)
    GORVALD_PRESENT=$2 GORVALD_FRAME_COUNT=1 SDL_AUDIODRIVER=dummy "$1" 2>"$log" &
    pid=$!
    for _ in $(seq 150); do # the splash comes first, then the 1024 x 768 window
        for candidate in $(xdotool search --onlyvisible --name '^Gorvald$' 2>/dev/null || true); do
            if [[ $(xdotool getwindowgeometry "$candidate" | awk '/Geometry:/ {print $2}') == 1024x768 ]]; then
                wid=$candidate
            fi
        done
        [[ -n "$wid" ]] && break
        sleep 0.2
    done
    if [[ -z "$wid" ]]; then
        echo "the game's window did not appear" >&2
        kill $pid
        return 1
    fi
    xdotool windowfocus --sync "$wid"
    if [[ $3 == playing ]]; then
        xdotool keydown Return sleep 0.2 keyup Return
        sleep 2 # the stage intro
    fi
    report "$3" $pid "$4" "$(pgrep -f "^Xvfb $DISPLAY " | head -n 1)" "X server" "$log"
}
# Measures running program $2 in phase $1 (clock ticks $3 a second) beside
# the display server $4 (named $5), then ends it and reads its frame count
# from its stderr, file $6.
report() {
    local pid=$2 threads frames
    threads=$(awk '/^Threads/ {print $2}' "/proc/$pid/status")
    share "  $1" "$pid" "$3" "$4" "$5"
    echo "    threads $threads, then $(awk '/^Threads/ {print $2}' "/proc/$pid/status");" \
        "resident $(awk '/VmRSS/ {print $2, $3}' "/proc/$pid/status")," \
        "peak $(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")"
    kill -TERM "$pid" # a close request: the program ends normally and counts
    wait "$pid" 2>/dev/null || true
    local log=$6
    frames=$(grep -Eo '[0-9]+ frames in [0-9.]+ s' "$log" || true)
    if [[ -n "$frames" ]]; then
        echo "    $frames: $(awk '{printf "%.0f", $1 / $4}' <<<"$frames") frames per second"
    else
        echo "    (no frame count)"
    fi
    rm -f "$log"
}
# The user and system time of process $2 over 10 s, as a share of one core:
# all its threads, its main thread alone, and the display server $4 (named
# $5) showing its frames.
share() {
    local pid=$2 hz=$3 server=$4 all0 main0 server0 all1 main1 server1
    all0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    main0=$(awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat")
    server0=$(awk '{print $14 + $15}' "/proc/$server/stat")
    sleep 10
    all1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    main1=$(awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat")
    server1=$(awk '{print $14 + $15}' "/proc/$server/stat")
    echo "$1: $(((all1 - all0) * 100 / (10 * hz)))% of one core," \
        "main thread $(((main1 - main0) * 100 / (10 * hz)))%," \
        "$5 $(((server1 - server0) * 100 / (10 * hz)))%"
}

# The game measured on a headless sway of its own, run by the calling user
# (not root): $1 is the program. Windows are floating at their own size, as
# under Xvfb; wtype presses the keys.
measure_wayland() {
    local runtime hz phase pid log socket
    hz=$(getconf CLK_TCK)
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    printf '%s\n' 'output HEADLESS-1 resolution 1280x1024' 'default_border none' \
        'default_floating_border none' 'xwayland disable' \
        'for_window [app_id=".*"] floating enable' >"$runtime/sway.conf"
    XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$runtime/sway.conf" >/dev/null 2>&1 &
    local sway=$!
    for _ in $(seq 100); do
        socket=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' | head -n 1)
        [[ -n "$socket" && -S "$runtime/wayland-1" ]] && break
        sleep 0.1
    done
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-1 SWAYSOCK=$socket
    echo "path: Wayland, the game's own choice (its shared-memory buffers)"
    for phase in title playing; do
        log=$(mktemp)
        GORVALD_FRAME_COUNT=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=wayland "$1" 2>"$log" &
        pid=$!
        for _ in $(seq 150); do # the splash comes first, then the 1024 x 768 window
            swaymsg -t get_tree 2>/dev/null | grep -q '"name": "Gorvald"' && break
            sleep 0.2
        done
        sleep 0.5
        if [[ $phase == playing ]]; then
            wtype -s 400 -P Return -s 300 -p Return
            sleep 2 # the stage intro
        fi
        report "$phase" $pid "$hz" $sway "compositor" "$log"
    done
    kill $sway
    wait $sway 2>/dev/null || true
    rm -rf "$runtime"
}
if [[ "${1:-}" == --inside-xvfb ]]; then
    measure_program "$2"
    exit
fi
if [[ "${1:-}" == --wayland ]]; then
    measure_wayland "$2"
    exit
fi

if [[ -n "${BUILD_DIR:-}" ]]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
else
    BUILD_DIR=build
    cmake --preset default >/dev/null
fi
programs=()
if [[ "${1:-}" != program ]]; then
    for source in bench/*.cpp; do
        name=$(basename "$source" .cpp)
        [[ -z "${1:-}" || "$name" == *"$1"* ]] && programs+=("$name")
    done
fi
cmake --build "$BUILD_DIR" --target "${programs[@]}" gorvald

pin=()
if command -v taskset >/dev/null; then
    pin=(taskset -c "${CORE:-$(($(nproc) - 1))}")
fi
for name in "${programs[@]}"; do
    echo
    echo "== $name"
    run=("${pin[@]}")
    if [[ $name == PresentBench ]] && command -v xvfb-run >/dev/null; then
        run=(xvfb-run -a -s "-screen 0 1920x1080x24")
    fi
    "${run[@]}" "$BUILD_DIR/bench/$name" --benchmark_repetitions=9 \
        --benchmark_report_aggregates_only=true --benchmark_color=false 2>&1 |
        grep -E '^Load Average|^Benchmark|_median|over the floor|^  [A-Za-z0-9/]+ +[0-9.]+ us' || true
done

if [[ -z "${1:-}" || "$1" == program ]]; then
    echo
    echo "== the game, in a 1280 x 1024 virtual screen (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside-xvfb "$BUILD_DIR/gorvald"
    else
        echo "(needs xvfb-run and xdotool)"
    fi
    echo
    echo "== the game on Wayland: headless sway, 1280 x 1024 (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    if command -v sway >/dev/null && command -v wtype >/dev/null; then
        if [[ $(id -u) -eq 0 ]]; then
            # sway refuses root: the test user of tests/e2e/wayland.test.sh,
            # with copies it can reach.
            id gorvald-e2e >/dev/null 2>&1 || useradd -m gorvald-e2e
            work=$(mktemp -d)
            cp "$0" "$BUILD_DIR/gorvald" "$work/"
            chown -R gorvald-e2e "$work"
            runuser -u gorvald-e2e -- env -u DISPLAY bash "$work/bench.sh" --wayland "$work/gorvald"
            rm -rf "$work"
        else
            env -u DISPLAY "$0" --wayland "$BUILD_DIR/gorvald"
        fi
    else
        echo "(needs sway and wtype)"
    fi
fi
