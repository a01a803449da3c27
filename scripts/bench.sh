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
#   scripts/bench.sh --against REV
#                               the game beside the same game at commit REV,
#                               built in build-against-REV/ from git's archive
#                               of it: in one virtual X server with openbox,
#                               both pinned to the same cores, in ROUNDS
#                               rounds, the two taking turns to go first:
#                               the processor time per frame on both ways of
#                               showing a picture, title and play; the shares
#                               of a core taken minimised and covered by
#                               another window beside the visible share; the
#                               times from exec to the splash's first pixel,
#                               from the splash's end to the title's, and
#                               from the title window's map to its first
#                               pixel. Then this tree's game alone: out of
#                               sight on Wayland (sway, another workspace)
#                               and minimised under Wine (the windows
#                               preset's build, when Wine is there).
#
#   CORE=N       the core to pin the benchmarks to (default: the last one)
#   CORES=LIST   --against: the cores (a taskset list) for the X server, the
#                window manager and the games (default: the last three)
#   ROUNDS=N     --against: rounds (default 3)
#   BUILD_DIR=D  build in D instead of the preset's build/ (Release as well)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/game-window.sh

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
    wid=$(game_window 150) # the splash comes first, then the 1024 x 768 window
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
        echo "    $frames: $(awk '{printf "%.0f", $1 / $4}' <<<"$frames") frames per second" \
            "$(grep -Eo '[0-9]+ of them drawn' "$log" || true)"
    else
        echo "    (no frame count)"
    fi
    rm -f "$log"
}
# The user and system time of process $2 over SHARE_SECONDS (10 s unless
# set), as a share of one core: all its threads, its main thread alone, and
# the display server $4 (named $5) showing its frames. The shares (all
# threads, server) are left in SHARE_GAME and SHARE_SERVER.
ticks() { awk '{print $14 + $15}' "$1"; }
share() {
    local pid=$2 hz=$3 server=$4 seconds=${SHARE_SECONDS:-10} all0 main0 server0 all1 main1 server1
    all0=$(ticks "/proc/$pid/stat")
    main0=$(ticks "/proc/$pid/task/$pid/stat")
    server0=$(ticks "/proc/$server/stat")
    sleep "$seconds"
    all1=$(ticks "/proc/$pid/stat")
    main1=$(ticks "/proc/$pid/task/$pid/stat")
    server1=$(ticks "/proc/$server/stat")
    percent() { awk -v t="$1" -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.1f", t * 100 / (s * hz) }'; }
    SHARE_GAME=$(percent $((all1 - all0)))
    SHARE_SERVER=$(percent $((server1 - server0)))
    echo "$1: $SHARE_GAME% of one core, main thread $(percent $((main1 - main0)))%," \
        "$5 $SHARE_SERVER%"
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
    for phase in title playing hidden; do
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
        # The title on an empty workspace of its own, out of sight.
        if [[ $phase == hidden ]]; then
            swaymsg workspace 2 >/dev/null
            sleep 1
        fi
        report "$phase" $pid "$hz" $sway "compositor" "$log"
        [[ $phase == hidden ]] && swaymsg workspace 1 >/dev/null
    done
    kill $sway
    wait $sway 2>/dev/null || true
    rm -rf "$runtime"
}
# --against: the game beside the reference, inside one xvfb-run with openbox.
# $1 and $2 are the two programs (this tree's, the reference's).
find_main_window() { # $1: the program's pid; sets WID
    WID=
    for _ in $(seq 300); do # the splash comes first, then the 1024 x 768 window
        for candidate in $(xdotool search --onlyvisible --name '^Gorvald$' 2>/dev/null || true); do
            if [[ $(xdotool getwindowgeometry "$candidate" | awk '/Geometry:/ {print $2}') == 1024x768 ]]; then
                WID=$candidate
            fi
        done
        [[ -n "$WID" ]] && return 0
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    echo "the game's window did not appear" >&2
    return 1
}
map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}'; }
wait_map_state() { # $1 window, $2 IsViewable or not; at most 10 s
    for _ in $(seq 200); do
        if [[ $2 == IsViewable ]]; then
            [[ $(map_state "$1") == IsViewable ]] && return 0
        else
            [[ $(map_state "$1") != IsViewable ]] && return 0
        fi
        sleep 0.05
    done
    echo "window $1 never became $2" >&2
    return 1
}
# Ends the game $1 and prints the processor time per frame since the ticks
# $2 (of the game) and $3 (of the X server $4) were read: the frames are the
# ones it counts itself over the main window's life, from its log $5.
per_frame() {
    local pid=$1 game1 server1 frames hz
    hz=$(getconf CLK_TCK)
    game1=$(ticks "/proc/$pid/stat")
    server1=$(ticks "/proc/$4/stat")
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    frames=$(grep -Eo '[0-9]+ frames in [0-9.]+ s' "$5" | awk '{print $1}')
    if [[ -z "$frames" || "$frames" -eq 0 ]]; then
        echo "(no frame count)"
        return
    fi
    awk -v g=$((game1 - $2)) -v s=$((server1 - $3)) -v f="$frames" -v hz="$hz" \
        'BEGIN { printf "%.1f us a frame, X server %.1f us; %d frames\n", g / hz / f * 1e6, s / hz / f * 1e6, f }'
}
# Processor time per frame of program $2 ($1 its name) on path $3 in phase $4.
frame_cost() {
    local pid log game0 server0 server
    log=$(mktemp)
    server=$(pgrep -f "^Xvfb $DISPLAY " | head -n 1)
    GORVALD_PRESENT=$3 GORVALD_FRAME_COUNT=1 SDL_AUDIODRIVER=dummy "$2" 2>"$log" &
    pid=$!
    find_main_window $pid || return 1
    game0=$(ticks "/proc/$pid/stat")
    server0=$(ticks "/proc/$server/stat")
    xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID"
    if [[ $4 == playing ]]; then
        xdotool keydown Return sleep 0.2 keyup Return
    fi
    sleep "${FRAME_SECONDS:-8}"
    printf '  %-9s %-8s %-8s ' "$1" "$3" "$4"
    per_frame $pid "$game0" "$server0" "$server" "$log"
    rm -f "$log"
}
# The title screen of program $2 ($1 its name) on the window surface: its
# share of a core visible, minimised and wholly covered by another window.
out_of_sight() {
    local pid log hz server cover
    hz=$(getconf CLK_TCK)
    log=$(mktemp)
    server=$(pgrep -f "^Xvfb $DISPLAY " | head -n 1)
    GORVALD_PRESENT=surface GORVALD_FRAME_COUNT=1 SDL_AUDIODRIVER=dummy "$2" 2>"$log" &
    pid=$!
    find_main_window $pid || return 1
    xdotool windowactivate --sync "$WID" 2>/dev/null || true
    sleep 1
    SHARE_SECONDS=5 share "  $1 visible  " $pid "$hz" "$server" "X server"
    local visible=$SHARE_GAME
    xdotool windowminimize --sync "$WID" 2>/dev/null || xdotool windowminimize "$WID"
    wait_map_state "$WID" IsUnMapped || return 1
    sleep 0.5
    SHARE_SECONDS=5 share "  $1 minimised" $pid "$hz" "$server" "X server"
    echo "    minimised: $(awk -v m="$SHARE_GAME" -v v="$visible" 'BEGIN { printf "%.2f", v ? m / v : 0 }') of the visible share"
    xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowmap "$WID"
    wait_map_state "$WID" IsViewable || return 1
    # A window larger than the screen, in front of the game's.
    xmessage -geometry 1400x1200+0+0 -name bench-cover covering 2>/dev/null &
    cover=$!
    local cwid=
    for _ in $(seq 100); do
        cwid=$(xdotool search --onlyvisible --classname '^bench-cover$' 2>/dev/null | head -n 1 || true)
        [[ -n "$cwid" ]] && break
        sleep 0.05
    done
    sleep 0.5
    SHARE_SECONDS=5 share "  $1 covered  " $pid "$hz" "$server" "X server"
    echo "    covered: $(awk -v m="$SHARE_GAME" -v v="$visible" 'BEGIN { printf "%.2f", v ? m / v : 0 }') of the visible share"
    kill $cover
    wait $cover 2>/dev/null || true
    kill -TERM $pid
    wait $pid 2>/dev/null || true
    echo "    $(grep -Eo '[0-9]+ frames in .*' "$log" || echo '(no frame count)')"
    rm -f "$log"
}
# The times of program $2 ($1 its name) from exec to its splash's first
# pixel that is not black, from the splash's end to the title's first such
# pixel, and from the title window's map to it, as an X client watching
# every 2 ms sees them.
start_up() {
    local probe times
    probe=$(mktemp --suffix=.py)
    write_probe >"$probe"
    times=$(timeout 60 python3 "$probe" "$2") || true
    rm -f "$probe"
    awk -v name="$1" '
        { t[$1 " " $2] = $NF }
        END {
            if (!("title pixel" in t)) { printf "  %-9s (no title seen)\n", name; exit }
            printf "  %-9s exec to splash pixel %.3f s, splash end to title pixel %.3f s, title mapped to its pixel %.3f s\n",
                name, t["splash pixel"], t["title pixel"] - t["splash gone"], t["title pixel"] - t["title mapped"]
        }' <<<"$times"
}
write_probe() {
    cat <<'PY'
import ctypes, ctypes.util, subprocess, sys, time
X = ctypes.CDLL(ctypes.util.find_library("X11"))
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
U = ctypes.c_ulong
X.XQueryTree.argtypes = [ctypes.c_void_p, U, ctypes.POINTER(U), ctypes.POINTER(U),
                         ctypes.POINTER(ctypes.POINTER(U)), ctypes.POINTER(ctypes.c_uint)]
X.XFree.argtypes = [ctypes.c_void_p]
class Hint(ctypes.Structure):
    _fields_ = [("name", ctypes.c_void_p), ("cls", ctypes.c_void_p)]
X.XGetClassHint.argtypes = [ctypes.c_void_p, U, ctypes.POINTER(Hint)]
class Attributes(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int) for n in ("x", "y", "width", "height", "border", "depth")] + [
        ("visual", ctypes.c_void_p), ("root", U), ("cls", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", U),
        ("backing_pixel", U), ("save_under", ctypes.c_int), ("colormap", U),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_masks", ctypes.c_long),
        ("your_mask", ctypes.c_long), ("dont_propagate", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]
X.XGetWindowAttributes.argtypes = [ctypes.c_void_p, U, ctypes.POINTER(Attributes)]
class Image(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int) for n in ("width", "height", "xoffset", "format")] + [
        ("data", ctypes.c_void_p)] + [(n, ctypes.c_int) for n in (
        "byte_order", "unit", "bit_order", "pad", "depth", "bytes_per_line")]
X.XGetImage.restype = ctypes.POINTER(Image)
X.XGetImage.argtypes = [ctypes.c_void_p, U, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, U, ctypes.c_int]
Handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore = Handler(lambda d, e: 0)  # a window that went meanwhile
X.XSetErrorHandler(ignore)
d = X.XOpenDisplay(None)
root = X.XDefaultRootWindow(d)

def ours(w):
    h = Hint()
    if not X.XGetClassHint(d, w, ctypes.byref(h)):
        return False
    names = b""
    for text in (h.name, h.cls):
        if text:
            names += ctypes.string_at(text).lower() + b" "
            X.XFree(text)
    return b"gorvald" in names

def windows(w, depth=0):
    r, p, kids, n = U(), U(), ctypes.POINTER(U)(), ctypes.c_uint()
    if not X.XQueryTree(d, w, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n)):
        return []
    found = []
    for i in range(n.value):
        if ours(kids[i]):
            found.append(kids[i])
        elif depth < 2:  # inside a window manager's frame
            found += windows(kids[i], depth + 1)
    if kids:
        X.XFree(kids)
    return found

def lit(w, a):
    img = X.XGetImage(d, w, 0, 0, a.width, a.height, 0xFFFFFF, 2)
    if not img:
        return False
    data = ctypes.string_at(img.contents.data, img.contents.bytes_per_line * img.contents.height)
    X.XFree(img.contents.data)
    X.XFree(img)
    return data.count(0) != len(data)

start = time.monotonic()
game = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
seen = {}
deadline = start + 30
while time.monotonic() < deadline and game.poll() is None:
    now = time.monotonic() - start
    shown = set()
    for w in windows(root):
        a = Attributes()
        if not X.XGetWindowAttributes(d, w, ctypes.byref(a)) or a.map_state != 2:
            continue
        shown.add(w)
        kind = "title" if (a.width, a.height) == (1024, 768) else "splash"
        info = seen.setdefault(w, {"kind": kind, "mapped": now})
        if "pixel" not in info and lit(w, a):
            info["pixel"] = time.monotonic() - start
            print(kind, "mapped", info["mapped"])
            print(kind, "pixel", info["pixel"])
            if kind == "title":
                deadline = 0
    for w, info in seen.items():
        if w not in shown and "gone" not in info:
            info["gone"] = now
            print(info["kind"], "gone", now)
    time.sleep(0.002)
game.terminate()
game.wait()
PY
}
measure_against() {
    source "$(dirname "$0")/../tests/e2e/window_manager.sh"
    trap 'kill ${WM_PID:-} 2>/dev/null || true' EXIT
    start_window_manager
    local rounds=${ROUNDS:-3} round first second path phase
    for round in $(seq "$rounds"); do
        # Each round the other goes first.
        if ((round % 2)); then first=this; second=reference; else first=reference; second=this; fi
        echo "round $round of $rounds (load average $(cut -d' ' -f1-3 /proc/loadavg))"
        echo " processor time per frame (the game's threads, and the X server's):"
        for path in surface texture; do
            for phase in title playing; do
                for who in $first $second; do
                    frame_cost "$who" "$(program_of "$who" "$@")" "$path" "$phase" || true
                done
            done
        done
        echo " out of sight (title, window surface):"
        for who in $first $second; do
            out_of_sight "$who" "$(program_of "$who" "$@")" || true
        done
        echo " start-up (the machine's sound driver):"
        for who in $first $second; do
            start_up "$who" "$(program_of "$who" "$@")"
        done
    done
}
program_of() { if [[ $1 == this ]]; then echo "$2"; else echo "$3"; fi; }

# The Windows program under Wine in this X server, with openbox: its share
# (the Wine process of the program with the Wine server, and the X server)
# visible and minimised. $1 is gorvald.exe.
measure_wine() {
    source "$(dirname "$0")/../tests/e2e/window_manager.sh"
    trap 'kill ${WM_PID:-} 2>/dev/null || true; "${WINESERVER:-true}" -k 2>/dev/null || true; rm -rf "${prefix:-}"' EXIT
    start_window_manager
    local wine64=/usr/lib/wine/wine64 hz pid server wineserver_pid
    [ -x "$wine64" ] || wine64=$(command -v wine64)
    WINESERVER=$(dirname "$wine64")/wineserver
    [ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo true)
    prefix=$(mktemp -d)
    export WINEPREFIX=$prefix WINEDEBUG=-all
    "$wine64" wineboot -i >/dev/null 2>&1
    hz=$(getconf CLK_TCK)
    server=$(pgrep -f "^Xvfb $DISPLAY " | head -n 1)
    "$wine64" "$1" >/dev/null 2>&1 &
    pid=$!
    find_main_window $pid || return 1
    xdotool windowactivate --sync "$WID" 2>/dev/null || true
    sleep 1
    SHARE_SECONDS=5 share "  visible  " $pid "$hz" "$server" "X server"
    local visible=$SHARE_GAME
    xdotool windowminimize --sync "$WID" 2>/dev/null || xdotool windowminimize "$WID"
    wait_map_state "$WID" IsUnMapped || return 1
    sleep 0.5
    SHARE_SECONDS=5 share "  minimised" $pid "$hz" "$server" "X server"
    echo "    minimised: $(awk -v m="$SHARE_GAME" -v v="$visible" 'BEGIN { printf "%.2f", v ? m / v : 0 }') of the visible share"
    # The Wine server of this prefix: other programs may run Wine beside it.
    wineserver_pid=
    for candidate in $(pgrep -f wineserver || true); do
        if { tr '\0' '\n' <"/proc/$candidate/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then
            wineserver_pid=$candidate
        fi
    done
    [[ -n "$wineserver_pid" ]] && SHARE_SECONDS=5 share "  minimised, the Wine server" "$wineserver_pid" "$hz" "$server" "X server"
    kill -TERM $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
}
if [[ "${1:-}" == --inside-xvfb-against ]]; then
    measure_against "$2" "$3"
    exit
fi
if [[ "${1:-}" == --inside-xvfb-wine ]]; then
    measure_wine "$2"
    exit
fi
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
if [[ "${1:-}" == --against ]]; then
    rev=${2:?"--against needs a revision"}
    commit=$(git rev-parse --verify --quiet "$rev^{commit}") || {
        echo "bench.sh: no such revision: $rev" >&2
        exit 1
    }
    # Its own folder, made afresh from git's archive of it when it is another.
    ref=build-against-$(tr -c 'A-Za-z0-9._\n-' '_' <<<"$rev")
    if [[ ! -f "$ref/commit" || $(cat "$ref/commit") != "$commit" ]]; then
        rm -rf "$ref"
        mkdir -p "$ref/src"
        git archive "$commit" | tar -x -C "$ref/src"
        echo "$commit" >"$ref/commit"
    fi
    cmake -S "$ref/src" -B "$ref/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGORVALD_TESTS=OFF \
        -DGORVALD_BENCH=OFF >/dev/null
    cmake --build "$BUILD_DIR" --target gorvald
    cmake --build "$ref/build" --target gorvald
    cores=${CORES:-$(($(nproc) - 3))-$(($(nproc) - 1))}
    echo
    echo "== this tree ($(git rev-parse --short HEAD)$(git diff --quiet HEAD || echo ', changed')) beside" \
        "$rev ($(git rev-parse --short "$commit")): a 1280 x 1024 virtual screen with openbox," \
        "everything pinned to cores $cores, ${ROUNDS:-3} rounds"
    taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside-xvfb-against \
        "$PWD/$BUILD_DIR/gorvald" "$PWD/$ref/build/gorvald"
    echo
    echo "== this tree on Wayland: headless sway, pinned to cores $cores"
    if command -v sway >/dev/null && command -v wtype >/dev/null; then
        if [[ $(id -u) -eq 0 ]]; then
            id gorvald-e2e >/dev/null 2>&1 || useradd -m gorvald-e2e
            work=$(mktemp -d)
            cp "$0" "$BUILD_DIR/gorvald" "$work/"
            chown -R gorvald-e2e "$work"
            taskset -c "$cores" runuser -u gorvald-e2e -- env -u DISPLAY bash "$work/bench.sh" \
                --wayland "$work/gorvald"
            rm -rf "$work"
        else
            taskset -c "$cores" env -u DISPLAY "$0" --wayland "$BUILD_DIR/gorvald"
        fi
    else
        echo "(needs sway and wtype)"
    fi
    echo
    echo "== this tree under Wine (the windows preset), with openbox, pinned to cores $cores"
    if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [[ -x /usr/lib/wine/wine64 ]]; then
        cmake --preset windows >/dev/null
        cmake --build --preset windows --target gorvald >/dev/null
        taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside-xvfb-wine \
            "$PWD/build-windows/gorvald.exe"
    else
        echo "(needs mingw-w64 and Wine: scripts/deps.sh windows)"
    fi
    exit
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
