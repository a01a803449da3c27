#!/usr/bin/env bash
# The Windows program under Wine on a display that grows under it. Started
# in a Wine desktop of 1024 x 768 (a virtual desktop on the 1280 x 1024
# screen), the main window has no room for its 1024 x 768 client area and
# its frame, and is fitted into the work area keeping its shape (988 x 741
# under Wine 8: 768 less the frame's 27 rows, times 4/3). Such a monitor is
# what Wine can report for a while on a first start in a new prefix. When the
# display grows to 1280 x 1024 the window takes its 1024 x 768 client area:
# at once where the system tells it, within a few seconds where the note
# passes it by. A window the player has sized keeps its size.
. "$(dirname "$0")/../lib.sh"
# A prefix of its own: the virtual desktops' display settings stay in it.
export WINEPREFIX=$OUT/wineprefix
. "$(dirname "$0")/wine.sh"
DISPLAY_MODE=${GORVALD_DISPLAY_MODE:-}
[ -x "$DISPLAY_MODE" ] || fail "GORVALD_DISPLAY_MODE names no display mode program"

# Starts the game in a new 1024 x 768 desktop named $1, then the display
# mode program in it with the steps that follow (see DisplayMode.cpp), and
# sets STEPS to the client areas it printed: "start WxH; STEP WxH; ...".
# Explorer makes the desktop and starts the game in it; it stays while the
# desktop does, so it is the process the waits watch.
run_steps() {
    local desktop=$1 deadline log=$OUT/$1.log
    shift
    GAME_LOG=$OUT/stderr-$desktop.log
    "$WINE64" explorer "/desktop=$desktop,1024x768" "$EXE" 2>"$GAME_LOG" &
    GAME_PID=$!
    # The main window, inside the desktop's X window ("NAME - Wine desktop").
    deadline=$((SECONDS + 90))
    until WID=$(xdotool search --onlyvisible --name '^Gorvald$' 2>/dev/null | head -n 1) && [ -n "$WID" ]; do
        running "$GAME_PID" || fail "the desktop ended ($(ended_how)) before the main window appeared"
        [ $SECONDS -lt $deadline ] || fail "no window named Gorvald within 90 s"
        sleep 0.2
    done
    # The program ends on its own: its last line says so.
    : >"$log"
    "$WINE64" explorer "/desktop=$desktop" "$DISPLAY_MODE" "$@" >"$log" 2>&1
    deadline=$((SECONDS + 90))
    until grep -q '^done\|^error:' "$log"; do
        running "$GAME_PID" || fail "the desktop ended ($(ended_how)) while the display changed"
        [ $SECONDS -lt $deadline ] || fail "the display mode program did not end within 90 s: $(cat "$log")"
        sleep 0.2
    done
    grep -q '^error:' "$log" && fail "$(grep '^error:' "$log")"
    import -window root "$OUT/$desktop.png"
    # (Wine's console ends its lines with CR LF.)
    STEPS=$(tr -d '\r' <"$log" | awk '$1 != "done" {printf "%s %s; ", $1, $2}')
    echo "$desktop: $STEPS"
    # Fitted into the 1024 x 768 desktop at first: smaller, and 4:3 within a pixel.
    IFS=' x' read -r _ FIRST_W FIRST_H <<<"$(tr -d '\r' <"$log" | grep '^start ')"
    [ "$FIRST_H" -lt 768 ] || fail "the client area was ${FIRST_W}x$FIRST_H in a 1024 x 768 desktop: not fitted into it"
    [ $((FIRST_W * 3 - FIRST_H * 4)) -le 4 ] && [ $((FIRST_H * 4 - FIRST_W * 3)) -le 4 ] ||
        fail "the fitted client area ${FIRST_W}x$FIRST_H is not 4:3"
    # This game and its desktop end here.
    stop_game
    "$WINESERVER" -k 2>/dev/null || true
}

# Told of each change: the player's size is kept through them; back at the
# size it was fitted to, the window grows.
run_steps Told client=800x600 mode=1280x1024 mode=1024x768 first mode=1280x1024
first="${FIRST_W}x$FIRST_H"
expected="start $first; client=800x600 800x600; mode=1280x1024 800x600; mode=1024x768 800x600; first $first; mode=1280x1024 1024x768; "
[ "$STEPS" = "$expected" ] || fail "the client area went $STEPS not $expected"

# Not told: the window finds the change itself.
run_steps Untold missed=1280x1024
expected="start ${FIRST_W}x$FIRST_H; missed=1280x1024 1024x768; "
[ "$STEPS" = "$expected" ] || fail "the client area went $STEPS not $expected"
echo "PASS"
