#!/usr/bin/env bash
# The picture follows the window's size: black bars above and below in a
# taller window, left and right in a wider one, the picture itself in between.
. "$(dirname "$0")/lib.sh"

TITLE_RED="255 90 70" # "GORVALD" on the title screen, also once scaled

# Resizes the window to $1 x $2 and waits until a screenshot has that size
# (the window goes to the screen's corner first: a screenshot holds only what
# is on the screen).
resize_to() {
    xdotool windowmove "$WID" 0 0
    xdotool windowsize "$WID" "$1" "$2"
    local deadline=$((SECONDS + 10))
    until [ "$(identify -format '%wx%h' "$OUT/resized.png" 2>/dev/null || true)" = "$1x$2" ]; do
        [ $SECONDS -lt $deadline ] || fail "the window never became $1 x $2"
        sleep 0.2
        shot resized
    done
}

# Bars of $1 rows (top and bottom) or columns (left and right) black, and the
# title inside them.
letterboxed() {
    local w h
    w=$(identify -format '%w' "$1")
    h=$(identify -format '%h' "$1")
    [ "$(count_lit "$1" "$w" 32 0 0)" -eq 0 ] &&
        [ "$(count_lit "$1" "$w" 32 0 $((h - 32)))" -eq 0 ] &&
        [ "$(count_colour "$1" "$w" $((h - 64)) 0 32 $TITLE_RED)" -gt 300 ]
}
pillarboxed() {
    local w h
    w=$(identify -format '%w' "$1")
    h=$(identify -format '%h' "$1")
    [ "$(count_lit "$1" 133 "$h" 0 0)" -eq 0 ] &&
        [ "$(count_lit "$1" 133 "$h" $((w - 133)) 0)" -eq 0 ] &&
        [ "$(count_colour "$1" $((w - 266)) "$h" 133 0 $TITLE_RED)" -gt 200 ]
}

start_game
wait_main_window 60

resize_to 1280 1024 # scale 1.25: bars of 32 rows
wait_until 10 taller letterboxed

resize_to 1200 700 # scale 0.911: bars of 133 columns
wait_until 10 wider pillarboxed

kill -TERM "$GAME_PID" # the desktop ending the session: a close request
expect_clean_exit 10
echo "PASS"
