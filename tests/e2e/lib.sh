# Shared by the end-to-end tests. A test script sources this first, with the
# program's path and a screenshot folder as its arguments; the script then runs
# again inside a virtual X server of its own. Every wait polls for a condition
# with a deadline, so a slow machine only makes the test slower.
set -euo pipefail

if [ -z "${GORVALD_E2E_INSIDE:-}" ]; then
    export GORVALD_E2E_INSIDE=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

GORVALD=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"
rm -f "$OUT"/*.png
export SDL_AUDIODRIVER=dummy
GAME_PID=
WID=

fail() {
    echo "FAIL: $*" >&2
    echo "screenshots in $OUT" >&2
    exit 1
}

stop_game() {
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill "$GAME_PID" 2>/dev/null || true
        wait "$GAME_PID" 2>/dev/null || true
    fi
}
trap stop_game EXIT

start_game() {
    "$GORVALD" &
    GAME_PID=$!
}

# Sets WID to the game's main window: the 1024 x 768 one named Gorvald (the
# splash screen before it is smaller), waiting up to $1 seconds.
wait_main_window() {
    local deadline=$((SECONDS + ${1:-60})) wid geometry
    while [ $SECONDS -lt $deadline ]; do
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before its window appeared"
        for wid in $(xdotool search --onlyvisible --name '^Gorvald$' 2>/dev/null || true); do
            geometry=$(xdotool getwindowgeometry "$wid" 2>/dev/null | awk '/Geometry:/ {print $2}')
            if [ "$geometry" = 1024x768 ]; then
                WID=$wid
                return 0
            fi
        done
        sleep 0.2
    done
    fail "no 1024 x 768 window named Gorvald within ${1:-60} s"
}

focus_game() { xdotool windowfocus --sync "$WID"; }

# A key held long enough for several frames to see it (a bare tap can fall
# between two frames and go unseen, as it would for a player).
press() {
    xdotool keydown "$1"
    sleep "${2:-0.2}"
    xdotool keyup "$1"
}

shot() { import -window "$WID" "$OUT/$1.png"; }

# How many pixels of exactly rgb($6,$7,$8) the region $2 x $3 (size) at $4,$5
# of picture $1 holds.
count_colour() {
    convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -fill black +opaque "rgb($6,$7,$8)" \
        -fill white -opaque "rgb($6,$7,$8)" -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

# How many pixels of the region (same arguments as count_colour up to $5) are
# not black.
count_lit() {
    convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -fill white +opaque black \
        -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

# The horizontal centre of everything of colour rgb($2,$3,$4) in picture $1,
# or nothing when there is none.
centre_x_of_colour() {
    local box
    box=$(convert "$1" -fill black +opaque "rgb($2,$3,$4)" -format '%@' info:)
    case "$box" in
    0x0* | "") ;;
    *) echo "$box" | awk -F'[x+]' '{print $3 + $1 / 2}' ;;
    esac
}

# Takes screenshot $2 until the check "$3 ..." passes on it, for up to $1 s.
wait_until() {
    local limit=$1 name=$2 deadline
    shift 2
    deadline=$((SECONDS + limit))
    while :; do
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended while waiting for $name"
        shot "$name"
        if "$@" "$OUT/$name.png"; then return 0; fi
        [ $SECONDS -lt $deadline ] || fail "$name not seen within $limit s"
        sleep 0.2
    done
}

# Waits up to $1 s for the program to end and fails unless its status is 0.
expect_clean_exit() {
    local deadline=$((SECONDS + $1)) status=0
    while kill -0 "$GAME_PID" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "the program still runs $1 s later"
        sleep 0.1
    done
    wait "$GAME_PID" || status=$?
    GAME_PID=
    [ "$status" -eq 0 ] || fail "exit status $status, not 0"
}
