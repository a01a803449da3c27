#!/usr/bin/env bash
# The Windows program under Wine on a display that grows under it. Started
# in a Wine desktop of 1024 x 768 (a virtual desktop on the 1280 x 1024
# screen), the main window has no room for its 1024 x 768 client area and
# its frame, and is fitted into the work area keeping its shape (988 x 741
# under Wine 8: 768 less the frame's 27 rows, times 4/3). Such a monitor is
# what Wine can report for a while on a first start in a new prefix. When the
# display grows to 1280 x 1024 the system tells every window, and the window
# takes its 1024 x 768 client area.
. "$(dirname "$0")/../lib.sh"
# A prefix of its own: the virtual desktop's display settings stay in it.
export WINEPREFIX=$OUT/wineprefix
. "$(dirname "$0")/wine.sh"
DISPLAY_MODE=${GORVALD_DISPLAY_MODE:-}
[ -x "$DISPLAY_MODE" ] || fail "GORVALD_DISPLAY_MODE names no display mode program"

# Explorer makes the desktop and starts the game in it; it stays while the
# desktop does, so it is the process the waits watch.
GAME_LOG=$OUT/stderr.log
"$WINE64" explorer /desktop=Gorvald,1024x768 "$EXE" 2>"$GAME_LOG" &
GAME_PID=$!

# The main window, inside the desktop's X window ("Gorvald - Wine desktop").
deadline=$((SECONDS + 90))
until WID=$(xdotool search --onlyvisible --name '^Gorvald$' 2>/dev/null | head -n 1) && [ -n "$WID" ]; do
    running "$GAME_PID" || fail "the desktop ended ($(ended_how)) before the main window appeared"
    [ $SECONDS -lt $deadline ] || fail "no window named Gorvald within 90 s"
    sleep 0.2
done

# The program changes the display (and the window, as the player would)
# from inside the desktop and prints the client area at the start and after
# each step; it ends on its own. A window the player has sized keeps its
# size through display changes; at the size it was fitted to again, it grows.
MODE_LOG=$OUT/display_mode.log
: >"$MODE_LOG"
"$WINE64" explorer /desktop=Gorvald "$DISPLAY_MODE" client=800x600 mode=1280x1024 mode=1024x768 \
    first mode=1280x1024 >"$MODE_LOG" 2>&1
deadline=$((SECONDS + 90))
until grep -q '^done\|^error:' "$MODE_LOG"; do
    running "$GAME_PID" || fail "the desktop ended ($(ended_how)) while the display changed"
    [ $SECONDS -lt $deadline ] || fail "the display mode program did not end within 90 s: $(cat "$MODE_LOG")"
    sleep 0.2
done
grep -q '^error:' "$MODE_LOG" && fail "$(grep '^error:' "$MODE_LOG")"
import -window root "$OUT/grown.png"
# (Wine's console ends its lines with CR LF.)
steps=$(tr -d '\r' <"$MODE_LOG" | awk '$1 != "done" {printf "%s %s; ", $1, $2}')
echo "client area: $steps"

# Fitted into the 1024 x 768 desktop at first: smaller, and 4:3 within a pixel.
IFS=' x' read -r _ width height <<<"$(tr -d '\r' <"$MODE_LOG" | grep '^start ')"
[ "$height" -lt 768 ] || fail "the client area was ${width}x$height in a 1024 x 768 desktop: not fitted into it"
[ $((width * 3 - height * 4)) -le 4 ] && [ $((height * 4 - width * 3)) -le 4 ] ||
    fail "the fitted client area ${width}x$height is not 4:3"
expected="start ${width}x$height; client=800x600 800x600; mode=1280x1024 800x600; mode=1024x768 800x600; first ${width}x$height; mode=1280x1024 1024x768; "
[ "$steps" = "$expected" ] || fail "the client area went $steps not $expected"
echo "PASS"
