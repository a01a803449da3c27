#!/usr/bin/env bash
# The game on Wayland, in the compositor named by the third argument (sway
# by default, weston or mutter), with no X server for the game. Each runs as
# an unprivileged user (sway refuses root): as root the test runs again as a
# user of its own. Where the compositor is not installed, the test is skipped.
#
# sway: headless, drawing with the processor alone, as on a machine without
# a graphics card; screenshots by grim, keys by wtype, windows read from
# sway's tree. The splash, the title, a walk on 25 M, fullscreen by F11 and
# by Alt+Enter and back each time, and Escape ending it with status 0, in few
# threads (no OpenGL); the window surface asked for, which SDL does not have
# on Wayland, still shows the picture; on an output of two pixels to a point
# the window keeps its size in points; and a compositor that ends takes the
# game with it, with one line and status 1, in play and in the splash.
#
# weston and mutter (GNOME's): each inside a virtual X server of its own,
# as a window there (weston's X11 backend, mutter nested), with keys by
# xdotool into that window and screenshots of it. Neither offers
# server-side decorations, so SDL draws the title bar through libdecor.
# The splash, the title, a game started, fullscreen by F11 and by Alt+Enter
# and back each time (where SDL 2.26 crashed under mutter as the pointer
# came back), and Escape ending it with status 0 and nothing on stderr (the
# splash's teardown crashed SDL 2.26 under weston once the main window had
# the keyboard). Under weston's headless backend, which has no seat at all,
# the game ends at once with its one line and status 1 where SDL is older
# than 2.30 (SDL 2.26 crashed there as its video started), and plays where
# it is not.
set -euo pipefail

COMPOSITOR=${3:-sway}
case $COMPOSITOR in
sway) needed=(sway grim wtype swaymsg) ;;
weston) needed=(weston Xvfb xdotool) ;;
mutter) needed=(mutter dbus-daemon Xvfb xdotool) ;;
*)
    echo "FAIL: no compositor \"$COMPOSITOR\" (sway, weston or mutter)" >&2
    exit 1
    ;;
esac
if ! command -v "${needed[0]}" >/dev/null; then
    echo "SKIP: $COMPOSITOR is not installed (scripts/deps.sh test installs it)"
    exit 77
fi

if [ "$(id -u)" -eq 0 ]; then
    user=gorvald-e2e
    id "$user" >/dev/null 2>&1 || useradd -m "$user" 2>/dev/null || id "$user" >/dev/null ||
        { echo "FAIL: no user $user to run $COMPOSITOR as" >&2; exit 1; }
    # The user may not reach the build tree: the program and the scripts go
    # to a folder of its own, and the screenshots come back from there.
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$0" "$(dirname "$0")/lib.sh" "$(dirname "$0")/window_manager.sh" "$work/"
    cp "$1" "$work/gorvald"
    mkdir "$work/out"
    chown -R "$user" "$work"
    status=0
    runuser -u "$user" -- env -u DISPLAY -u XAUTHORITY HOME="$(getent passwd "$user" | cut -d: -f6)" \
        bash "$work/$(basename "$0")" "$work/gorvald" "$work/out" "$COMPOSITOR" || status=$?
    mkdir -p "$2"
    rm -f "$2"/*.png "$2"/*.log
    cp -r "$work/out/." "$2/"
    [ $status -eq 0 ] || echo "(screenshots and logs copied to $2)" >&2
    exit $status
fi

export GORVALD_E2E_INSIDE=1 # no virtual X server: only lib.sh's helpers
. "$(dirname "$0")/lib.sh"
unset DISPLAY
for tool in "${needed[@]}" python3 import convert; do
    command -v $tool >/dev/null || fail "$tool is not installed (scripts/deps.sh test installs it)"
done

RUNTIME=$(mktemp -d)
chmod 700 "$RUNTIME"
SWAY_PID=
HOLDER_PID=
XVFB_PID=
COMPOSITOR_PID=
DBUS_PID=
stop_all() {
    [ -z "$HOLDER_PID" ] || kill "$HOLDER_PID" 2>/dev/null || true
    stop_game
    local pid
    for pid in "$SWAY_PID" "$COMPOSITOR_PID" "$DBUS_PID" "$XVFB_PID"; do
        [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    done
    rm -rf "$RUNTIME"
}
trap stop_all EXIT

if [ "$COMPOSITOR" != sway ]; then
    # The player's 1024 x 768 picture shows "HIGH 12000" (in HIGH_BLUE) in a
    # box of 170 x 26 pixels at 427,17, on every screen: where that box lies
    # in the compositor's output places the game's window there.
    HIGH_BOX="170x26" HIGH_LEFT=427 HIGH_TOP=17

    # The compositor's own X server, which the game never sees.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$RUNTIME/display" \
        >"$OUT/xvfb.log" 2>&1 &
    XVFB_PID=$!
    deadline=$((SECONDS + 20))
    until [ -s "$RUNTIME/display" ]; do
        running "$XVFB_PID" || fail "Xvfb ended as it started: $(tail -n 5 "$OUT/xvfb.log")"
        [ $SECONDS -lt $deadline ] || fail "Xvfb did not start"
        sleep 0.1
    done
    COMPOSITOR_DISPLAY=:$(cat "$RUNTIME/display")
    export XDG_RUNTIME_DIR=$RUNTIME

    # Starts the compositor on wayland-1, with the backend $1 (weston only).
    start_compositor() {
        if [ "$COMPOSITOR" = weston ]; then
            DISPLAY=$COMPOSITOR_DISPLAY weston --backend="$1" --width=1280 --height=1024 \
                --socket=wayland-1 >"$OUT/weston.log" 2>&1 &
        else
            # mutter wants a session bus of its own.
            if [ -z "$DBUS_PID" ]; then
                dbus-daemon --session --fork --print-address=3 --print-pid=4 \
                    3>"$RUNTIME/bus" 4>"$RUNTIME/bus.pid"
                DBUS_PID=$(cat "$RUNTIME/bus.pid")
                DBUS_SESSION_BUS_ADDRESS=$(cat "$RUNTIME/bus")
                export DBUS_SESSION_BUS_ADDRESS
            fi
            DISPLAY=$COMPOSITOR_DISPLAY MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x1024 mutter --nested \
                --wayland --no-x11 --wayland-display wayland-1 >"$OUT/mutter.log" 2>&1 &
        fi
        COMPOSITOR_PID=$!
        local deadline=$((SECONDS + 30))
        until [ -S "$RUNTIME/wayland-1" ]; do
            running "$COMPOSITOR_PID" ||
                fail "$COMPOSITOR ended as it started: $(tail -n 5 "$OUT/$COMPOSITOR.log")"
            [ $SECONDS -lt $deadline ] || fail "$COMPOSITOR did not start"
            sleep 0.1
        done
        export WAYLAND_DISPLAY=wayland-1
    }
    stop_compositor() {
        kill "$COMPOSITOR_PID" 2>/dev/null || true
        wait "$COMPOSITOR_PID" 2>/dev/null || true
        COMPOSITOR_PID=
        rm -f "$RUNTIME/wayland-1" "$RUNTIME/wayland-1.lock"
    }
    x() { DISPLAY=$COMPOSITOR_DISPLAY "$@"; }

    # Screenshots of the compositor's output, or of the game's window in it
    # once WINDOW_AT ("X Y") says where it lies.
    WINDOW_AT=
    shot() {
        x import -window root "$OUT/$1.png"
        [ -n "$WINDOW_AT" ] || return 0
        convert "$OUT/$1.png" -crop "1024x768+${WINDOW_AT% *}+${WINDOW_AT#* }" +repage "$OUT/$1.png"
    }
    # True when picture $1, of the whole output, shows the game's window at
    # its own size; WINDOW_AT is then where it lies.
    window_found() {
        local box
        box=$(convert "$1" -fill black +opaque "rgb(${HIGH_BLUE// /,})" -format '%@' info: 2>/dev/null)
        case "$box" in "$HIGH_BOX"+*) ;; *) return 1 ;; esac
        WINDOW_AT=$(awk -F'[x+]' -v l=$HIGH_LEFT -v t=$HIGH_TOP '{print $3 - l, $4 - t}' <<<"$box")
    }
    fullscreen_shown() {
        [ "$(count_lit "$1" 1280 30 0 0)" -eq 0 ] && [ "$(count_lit "$1" 1280 30 0 994)" -eq 0 ] &&
            [ "$(count_colour "$1" 1280 880 0 112 $GIRDER_RED)" -gt 4500 ]
    }
    # The pointer on the middle of the game's window, where SDL moves it
    # itself as fullscreen changes.
    point_at_window() { x xdotool mousemove $((${WINDOW_AT% *} + 512)) $((${WINDOW_AT#* } + 384)); }
    # Presses key $1 (with the modifier $2, or -) for a moment, shorter than
    # the X server's key repeat, then waits for the check "$4 ..." on shot
    # $3 of the whole output.
    key_until() {
        local key=$1 modifier=$2 name=$3
        shift 3
        WINDOW_AT=
        [ "$modifier" = - ] || x xdotool keydown "$modifier"
        x xdotool keydown "$key" sleep 0.3 keyup "$key"
        [ "$modifier" = - ] || x xdotool keyup "$modifier"
        wait_until 30 "$name" "$@"
    }

    if [ "$COMPOSITOR" = weston ]; then
        # No seat at all. SDL before 2.30 cannot start there: the game's one
        # line, at once, and no crash. A later SDL can: the main window is
        # made (as the protocol log says), and SIGTERM ends the game.
        start_compositor headless-backend.so
        sdl=$(pkg-config --modversion sdl2)
        status=0
        if [ "$(printf '%s\n' 2.30.0 "$sdl" | sort -V | head -n 1)" != 2.30.0 ]; then
            timeout 60 "$GORVALD" 2>"$OUT/headless.log" || status=$?
            [ "$status" -eq 1 ] || fail "under weston's headless backend the status is $status, not 1"
            [ "$(wc -l <"$OUT/headless.log")" -eq 1 ] &&
                grep -q '^gorvald: cannot open a window: ' "$OUT/headless.log" ||
                fail "under weston's headless backend stderr is not one line: $(head -c 300 "$OUT/headless.log")"
            echo "weston headless, SDL $sdl: status 1, $(cat "$OUT/headless.log")"
        else
            start_game_logged WAYLAND_DEBUG=client
            deadline=$((SECONDS + 60))
            until grep -q 'set_title("Gorvald")' "$GAME_LOG"; do
                running "$GAME_PID" || fail "under weston's headless backend the game ended"
                [ $SECONDS -lt $deadline ] || fail "no main window under weston's headless backend"
                sleep 0.2
            done
            kill -TERM "$GAME_PID"
            expect_clean_exit 20
            GAME_LOG=
            echo "weston headless, SDL $sdl: the main window made, SIGTERM ended the game"
        fi
        stop_compositor
        start_compositor x11-backend.so
    else
        start_compositor
    fi
    export SDL_VIDEODRIVER=wayland
    # The splash is up 3 s, less than a busy machine may take between two
    # screenshots: the protocol's own record says it came, at its size, as a
    # buffer of the game's own, before the main window's.
    start_game_logged WAYLAND_DEBUG=client
    KNOWN_STDERR_NOISE+=('^\[ *[0-9]+\.[0-9]+\] ')
    wait_until 60 title-output window_found
    # (libwayland 1.23 names objects wl_buffer#N, 1.21 wl_buffer@N.)
    buffers=$(sed -n 's/.*-> wl_shm_pool[@#][0-9]*\.create_buffer(new id wl_buffer[@#][0-9]*, [0-9]*, \([0-9]*\), \([0-9]*\),.*/\1x\2/p' "$GAME_LOG" | uniq | tr '\n' ' ')
    case "$buffers" in
    *"960x540 "*"1024x768 "*) ;; # between them the decorations' own
    *) fail "the buffers made were not the splash's, then the main window's: $buffers" ;;
    esac
    wait_until 20 title title_shown
    threads=$(awk '/^Threads/ {print $2}' "/proc/$GAME_PID/status")
    [ "$threads" -le 4 ] || fail "$threads threads: the game took OpenGL"
    echo "$COMPOSITOR: the splash, then the title in a window at ${WINDOW_AT/ /,}, $threads threads"
    point_at_window
    x xdotool keydown Return sleep 0.3 keyup Return
    wait_until 20 intro intro_shown
    wait_until 20 play play_shown
    key_until F11 - fullscreen fullscreen_shown
    key_until F11 - windowed-output window_found
    wait_until 20 windowed play_shown
    point_at_window
    key_until Return alt alt-fullscreen fullscreen_shown
    key_until Return alt alt-windowed-output window_found
    wait_until 20 alt-windowed play_shown
    echo "$COMPOSITOR: fullscreen by F11 and by Alt+Enter, and back each time"
    x xdotool keydown Escape sleep 0.3 keyup Escape
    expect_clean_exit 20
    expect_quiet_stderr
    echo "PASS"
    exit 0
fi

# The compositor: one 1280 x 1024 output, no borders, every window floating
# at the size it asks for (sway would tile it to the whole output).
start_sway() {
    cat >"$RUNTIME/sway.conf" <<'EOF'
output HEADLESS-1 resolution 1280x1024
default_border none
default_floating_border none
xwayland disable
for_window [app_id=".*"] floating enable
EOF
    # A line more, given: another output mode.
    [ -z "${1:-}" ] || echo "$1" >>"$RUNTIME/sway.conf"
    XDG_RUNTIME_DIR=$RUNTIME WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman sway -c "$RUNTIME/sway.conf" >"$OUT/sway.log" 2>&1 &
    SWAY_PID=$!
    local deadline=$((SECONDS + 20)) socket
    while :; do
        running "$SWAY_PID" || { tail -n 20 "$OUT/sway.log" >&2; fail "sway ended as it started"; }
        socket=$(find "$RUNTIME" -maxdepth 1 -name 'sway-ipc.*.sock' | head -n 1)
        if [ -n "$socket" ] && [ -S "$RUNTIME/wayland-1" ]; then break; fi
        [ $SECONDS -lt $deadline ] || fail "sway did not start"
        sleep 0.1
    done
    export XDG_RUNTIME_DIR=$RUNTIME WAYLAND_DISPLAY=wayland-1 SWAYSOCK=$socket
    until swaymsg -t get_outputs >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || fail "sway does not answer"
        sleep 0.1
    done
}

# The game's windows in sway's tree, one a line: "NAME X Y WIDTH HEIGHT
# FULLSCREEN" (NAME "-" for the splash, which has none).
game_windows() {
    swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def views(node):
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield child
        yield from views(child)
for v in views(json.load(sys.stdin)):
    if v.get("pid") == int(sys.argv[1]):
        r = v["rect"]
        print(v.get("name") or "-", r["x"], r["y"], r["width"], r["height"], v.get("fullscreen_mode", 0))
' "$GAME_PID"
}

# Waits up to $3 s for the game's window named $1 ("-": none) to be $2
# (WIDTHxHEIGHT, then FULLSCREEN, 0 or 1); WINDOW is then its name.
wait_window() {
    local deadline=$((SECONDS + $3))
    until game_windows | awk -v n="$1" -v s="$2" '$1 == n && $4 "x" $5 " " $6 == s {f = 1} END {exit !f}'; do
        running "$GAME_PID" || fail "the program ended before its window was $2"
        [ $SECONDS -lt $deadline ] || fail "no window \"$1\" of $2 within $3 s: $(game_windows | tr '\n' ';')"
        sleep 0.1
    done
    WINDOW=$1
}

# Screenshots of the window, where the tree has it now.
shot() {
    local geometry
    geometry=$(game_windows | awk -v n="$WINDOW" '$1 == n {print $2 "," $3 " " $4 "x" $5; exit}')
    [ -n "$geometry" ] || fail "the window \"$WINDOW\" is gone"
    grim -g "$geometry" "$OUT/$1.png"
}

# Holds key $1 (and the modifier $2, or "-") until the check "$4 ..." passes
# on screenshot $3. Each wtype brings a keyboard of its own, and the window
# gets the keyboard's focus only once it is there: hence the pause before
# the key. The key goes up as the keyboard goes.
hold_until() {
    local key=$1 modifier=$2 name=$3
    shift 3
    if [ "$modifier" = - ]; then
        wtype -s 400 -P "$key" -s 60000 -p "$key" &
    else
        wtype -s 400 -M "$modifier" -P "$key" -s 60000 -p "$key" -m "$modifier" &
    fi
    HOLDER_PID=$!
    wait_until 30 "$name" "$@"
    let_go
}
let_go() {
    kill "$HOLDER_PID" 2>/dev/null || true
    wait "$HOLDER_PID" 2>/dev/null || true
    HOLDER_PID=
}

# Fullscreen on the 1280 x 1024 output: the picture 1280 x 960 with black
# bars of 32 rows above and below.
fullscreen_shown() {
    [ "$(count_lit "$1" 1280 30 0 0)" -eq 0 ] && [ "$(count_lit "$1" 1280 30 0 994)" -eq 0 ] &&
        [ "$(count_colour "$1" 1280 880 0 112 $GIRDER_RED)" -gt 4500 ]
}
is_fullscreen() { game_windows | grep -q '^Gorvald 0 0 1280 1024 1$'; }
is_windowed() { game_windows | grep -q '^Gorvald [0-9]* [0-9]* 1024 768 0$'; }
# Waits for the tree to say $1 (is_fullscreen, is_windowed), then for the
# picture to be in the window's every pixel with the check "$3 ..." on $2.
wait_state() {
    local check=$1 deadline=$((SECONDS + 20))
    until $check; do
        [ $SECONDS -lt $deadline ] || fail "the window did not become $check: $(game_windows)"
        sleep 0.1
    done
    shift
    wait_until 20 "$@"
}
# Toggles fullscreen with the key (and modifier) $1 $2 until the tree says
# $3, then lets go.
toggle() {
    if [ "$2" = - ]; then
        wtype -s 400 -P "$1" -s 60000 -p "$1" &
    else
        wtype -s 400 -M "$2" -P "$1" -s 60000 -p "$1" -m "$2" &
    fi
    HOLDER_PID=$!
    local deadline=$((SECONDS + 30))
    until $3; do
        [ $SECONDS -lt $deadline ] || fail "$2+$1 did not make the window $3: $(game_windows)"
        sleep 0.1
    done
    let_go
}

# The title screen as it stays: the blinking prompt blacked out, the pulsing
# credit line by its shape only.
without_prompt() {
    convert "$1" -fill black -draw "rectangle 282,412 742,477" \
        -region 1024x40+0+700 -fill white +opaque black "$2"
}
# The title screen shot after shot, while the prompt blinks on and off: the
# buffers take turns, and each must show every pixel of the picture (a band
# left from an older frame would show).
title_stays_whole() {
    local k lit on=0 off=0 full=0 differ
    for k in $(seq 40); do
        shot "blink-$k"
        without_prompt "$OUT/blink-$k.png" "$OUT/blink-still-$k.png"
        if [ "$k" -gt 1 ]; then
            differ=$(compare -metric AE "$OUT/blink-still-1.png" "$OUT/blink-still-$k.png" null: 2>&1 || true)
            [ "$differ" = 0 ] || fail "title shot $k differs from the first in $differ pixels"
        fi
        lit=$(count_colour "$OUT/blink-$k.png" 440 45 292 422 $PROMPT_WHITE)
        if [ "$lit" -eq 0 ]; then
            off=$((off + 1))
        else
            [ "$full" -eq 0 ] || [ "$lit" -eq "$full" ] ||
                fail "the prompt shows $lit pixels in shot $k, $full before: part of a frame"
            full=$lit
            on=$((on + 1))
        fi
        [ "$on" -gt 1 ] && [ "$off" -gt 1 ] && return 0
        sleep 0.1
    done
    fail "the prompt did not blink in 40 shots ($on on, $off off)"
}

quit_with_escape() {
    wtype -s 400 -P Escape -s 60000 -p Escape &
    HOLDER_PID=$!
    expect_clean_exit 30
    let_go
}

start_sway
export SDL_VIDEODRIVER=wayland

# The whole way, on the path the game picks by itself.
start_game_logged
wait_window - "960x540 0" 30
wait_until 10 splash splash_shown
wait_window Gorvald "1024x768 0" 60
threads=$(awk '/^Threads/ {print $2}' "/proc/$GAME_PID/status")
# The game and its sound; OpenGL on llvmpipe would bring many more.
[ "$threads" -le 4 ] || fail "$threads threads: the game took OpenGL"
wait_until 30 title title_shown
title_stays_whole
hold_until Return - intro intro_shown
wait_until 30 play play_shown
LAST_PLAYER_AT=
wait_until 10 still player_still
start_x=${LAST_PLAYER_AT%% *}
hold_until Right - walk player_right_of 40 "$start_x"
toggle F11 - is_fullscreen
wait_state is_fullscreen fullscreen fullscreen_shown
toggle F11 - is_windowed
wait_state is_windowed windowed play_shown
toggle Return alt is_fullscreen
wait_state is_fullscreen alt-fullscreen fullscreen_shown
toggle Return alt is_windowed
wait_state is_windowed alt-windowed play_shown
quit_with_escape
expect_quiet_stderr

# SDL has no window surface on Wayland: asked for it, the window shows its
# pictures another way.
start_game_logged GORVALD_PRESENT=surface
wait_window Gorvald "1024x768 0" 60
wait_until 30 surface-title title_shown
quit_with_escape

# The compositor ends under the game.
start_game_logged
wait_window Gorvald "1024x768 0" 60
wait_until 30 before-end title_shown
kill "$SWAY_PID"
wait "$SWAY_PID" 2>/dev/null || true
SWAY_PID=
deadline=$((SECONDS + 20))
while running "$GAME_PID"; do
    [ $SECONDS -lt $deadline ] || fail "the game still runs 20 s after the compositor ended"
    sleep 0.1
done
status=0
wait "$GAME_PID" || status=$?
GAME_PID=
[ "$status" -eq 1 ] || fail "exit status $status after the compositor ended, not 1"
grep -qx 'gorvald: the connection to the display was lost' "$GAME_LOG" ||
    fail "no line saying the display was lost"

# An output of two pixels to a point: the window of 1024 x 768 points is
# 2048 x 1536 pixels, and every buffer attached says scale 2 (at 1 the
# compositor shows it at twice the size, the picture's top left quarter in
# the window). The protocol's own record of what the game sent says which.
start_sway "output HEADLESS-1 resolution 2560x2048 scale 2"
start_game_logged WAYLAND_DEBUG=client
# Its first buffer maps the window: the size it has as it comes is the one.
deadline=$((SECONDS + 60))
until game_windows | grep -q '^Gorvald '; do
    running "$GAME_PID" || fail "the program ended before its window came"
    [ $SECONDS -lt $deadline ] || fail "no game window within 60 s on the scaled output"
    sleep 0.1
done
size=$(game_windows | awk '$1 == "Gorvald" {print $4 "x" $5; exit}')
[ "$size" = 1024x768 ] || fail "the window is $size points on the scaled output, not 1024x768"
quit_with_escape
# "SURFACE WIDTH SCALE" for each buffer of the game's own attached: the
# buffer's width in pixels, the surface's scale as last set.
attached=$(awk '
    /-> wl_shm_pool[@#][0-9]+\.create_buffer\(new id wl_buffer[@#]/ {
        match($0, /wl_buffer[@#][0-9]+/); id = substr($0, RSTART, RLENGTH)
        split(substr($0, index($0, "(") + 1), a, ", "); width[id] = a[3]
    }
    /-> wl_surface[@#][0-9]+\.set_buffer_scale\(/ {
        match($0, /wl_surface[@#][0-9]+/); s = substr($0, RSTART, RLENGTH)
        match($0, /\([0-9]+\)/); scale[s] = substr($0, RSTART + 1, RLENGTH - 2)
    }
    /-> wl_surface[@#][0-9]+\.attach\(wl_buffer[@#]/ {
        match($0, /wl_surface[@#][0-9]+/); s = substr($0, RSTART, RLENGTH)
        match($0, /wl_buffer[@#][0-9]+/); id = substr($0, RSTART, RLENGTH)
        if (id in width) print s, width[id], (s in scale) ? scale[s] : 1
    }' "$GAME_LOG")
[ -n "$attached" ] || fail "no buffer of the game's own attached"
grep -q " 2048 2$" <<<"$attached" ||
    fail "no buffer 2048 wide at scale 2: $(sort -u <<<"$attached" | tr '\n' ';')"
if awk '$3 != 2 {found = 1} END {exit !found}' <<<"$attached"; then
    fail "buffers attached at another scale than 2: $(sort -u <<<"$attached" | tr '\n' ';')"
fi
kill "$SWAY_PID"
wait "$SWAY_PID" 2>/dev/null || true
SWAY_PID=

# The compositor ends during the splash: the same line and status, and no
# game after it. Sway's window events, one a line, from the moment
# "subscribed" is printed until sway ends: the splash's window is the first,
# and the compositor ends as it comes, whatever the machine's load.
start_sway
coproc WINDOW_EVENTS {
    exec python3 -u -c '
import json, os, socket, struct, sys
s = socket.socket(socket.AF_UNIX)
s.connect(os.environ["SWAYSOCK"])
def send(kind, body):
    s.sendall(b"i3-ipc" + struct.pack("<II", len(body), kind) + body)
def receive():
    head = b""
    while len(head) < 14:
        more = s.recv(14 - len(head))
        if not more: sys.exit(0)
        head += more
    length, kind = struct.unpack("<II", head[6:])
    body = b""
    while len(body) < length:
        more = s.recv(length - len(body))
        if not more: sys.exit(0)
        body += more
    return kind, json.loads(body)
send(2, b"[\"window\"]")
if not receive()[1].get("success"): sys.exit("no subscription")
print("subscribed")
while True:
    kind, event = receive()
    c = event.get("container", {})
    print(event.get("change"), c.get("pid"), c.get("name") or "-")
'
}
exec {EVENTS}<&"${WINDOW_EVENTS[0]}" # kept open once the reader has ended
read -r -t 20 -u "$EVENTS" line && [ "$line" = subscribed ] ||
    fail "no subscription to sway's window events"
start_game_logged
read -r -t 60 -u "$EVENTS" line || fail "no window within 60 s"
[ "$line" = "new $GAME_PID -" ] || fail "the first window event is \"$line\", not the splash's"
kill "$SWAY_PID"
wait "$SWAY_PID" 2>/dev/null || true
SWAY_PID=
later=$(cat <&"$EVENTS" || true)
deadline=$((SECONDS + 20))
while running "$GAME_PID"; do
    [ $SECONDS -lt $deadline ] || fail "the game still runs 20 s after the compositor ended in the splash"
    sleep 0.1
done
status=0
wait "$GAME_PID" || status=$?
GAME_PID=
if grep -q " Gorvald$" <<<"$later"; then
    fail "the splash was over before the compositor ended: $(tr '\n' ';' <<<"$later")"
fi
[ "$status" -eq 1 ] || fail "exit status $status after the compositor ended in the splash, not 1"
grep -qx 'gorvald: the connection to the display was lost' "$GAME_LOG" ||
    fail "no line saying the display was lost in the splash"
echo "PASS"
