#!/usr/bin/env bash
# The Windows program under Wine with Wine drawing the window's frame itself,
# so that dragging the border runs the system's own modal size loop, as on
# Windows. While the mouse holds the bottom-right corner the window shows the
# title screen letterboxed at each size it is dragged to (tall, then wide)
# and the prompt goes on blinking, so frames run, with the mouse held still
# and with the mouse never still; after the release the picture fits the
# last size, and Escape ends the program with status 0.
. "$(dirname "$0")/../lib.sh"
# A prefix of its own: the frame setting must not reach the other tests.
export WINEPREFIX=$OUT/wineprefix
. "$(dirname "$0")/wine.sh"
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
    fail "cannot tell Wine to draw the window frames"
trap 'end_wine; kill ${WIGGLE_PID:-} 2>/dev/null || true' EXIT

# The X window of a window Wine frames itself is the whole window, frame
# included: the main window is the one named Gorvald larger than its
# 1024 x 768 client area. FRAME_W and FRAME_H are what the frame adds,
# BORDER the side's width and CLIENT_TOP the client area's top.
wait_framed_window() {
    local deadline=$((SECONDS + $1)) wid w h
    while [ $SECONDS -lt $deadline ]; do
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before its window appeared"
        for wid in $(xdotool search --onlyvisible --name '^Gorvald$' 2>/dev/null || true); do
            IFS=x read -r w h <<<"$(window_geometry "$wid")"
            if [ "${w:-0}" -gt 1024 ] && [ "${h:-0}" -gt 768 ]; then
                WID=$wid FRAME_W=$((w - 1024)) FRAME_H=$((h - 768))
                BORDER=$((FRAME_W / 2)) CLIENT_TOP=$((FRAME_H - FRAME_W / 2))
                return 0
            fi
        done
        sleep 0.2
    done
    fail "no framed window named Gorvald within $1 s"
}

# Screenshots show the client area alone, at the window's size of the moment.
shot() {
    local w h
    IFS=x read -r w h <<<"$(window_geometry "$WID")"
    [ -n "$w" ] || return 0
    import -window "$WID" -crop "$((w - FRAME_W))x$((h - FRAME_H))+$BORDER+$CLIENT_TOP" +repage \
        "$OUT/$1.png"
}

# The blinking prompt, lit or dark, on title screen $3 letterboxed to $1 x $2.
prompt_count() { count_scaled "$3" 440 45 292 422 "$(letterbox "$1" "$2")" $PROMPT_WHITE; }
# (The prompt first: it is the cheaper check, so a busy machine still takes
# several screenshots during each of its dark spells.)
prompt_lit() { [ "$(prompt_count "$@")" -gt 50 ] && title_letterboxed "$@"; }
prompt_dark() { [ "$(prompt_count "$@")" -eq 0 ] && title_letterboxed "$@"; }

# The prompt in the middle of a wide client area (600 x 600 at 200,0 of one
# 1000 to 1100 x 600, the picture 800 x 600 anywhere in it): lit or dark.
prompt_band() { count_colour "$1" 600 60 200 320 $PROMPT_WHITE; }
band_lit() { [ "$(prompt_band "$1")" -gt 50 ]; }
band_dark() { [ "$(prompt_band "$1")" -eq 0 ] && [ "$(count_scaled "$1" 300 70 362 205 "$(letterbox 1000 600)" $TITLE_RED)" -gt 150 ]; }

# Moves the held mouse in a few steps until the client area is $1 x $2, and
# waits for the window to take that size.
drag_corner_to() {
    local w=$(($1 + FRAME_W)) h=$(($2 + FRAME_H)) step
    for step in 1 2 3 4; do
        xdotool mousemove $((GRAB_X + (w - START_W) * step / 4)) $((GRAB_Y + (h - START_H) * step / 4))
        sleep 0.05
    done
    wait_geometry "${w}x$h"
}

start_game_logged GORVALD_FRAME_COUNT=1
wait_framed_window 60
echo "Wine's frame: $FRAME_W x $FRAME_H px around the client area"
wait_until 30 title title_letterboxed 1024 768

IFS=x read -r START_W START_H <<<"$(window_geometry "$WID")"
IFS=, read -r START_X START_Y <<<"$(window_position "$WID")"
GRAB_X=$((START_X + START_W - 2)) GRAB_Y=$((START_Y + START_H - 2))
xdotool mousemove "$GRAB_X" "$GRAB_Y" mousedown 1

# A tall client area: bars above and below (640 x 480 at 0,144); then a wide
# one: bars left and right (800 x 600 at 150,0). The mouse stays down.
drag_corner_to 640 768
wait_until 30 drag-tall title_letterboxed 640 768
drag_corner_to 1100 600
wait_until 30 drag-wide title_letterboxed 1100 600
# Frames run while the mouse is still down: the prompt goes on blinking. Its
# dark spell lasts 0.19 s: looked for in steps of 50 ms (see wait_stepped).
STEP_SECONDS=0.05
wait_stepped 60 drag-prompt-lit prompt_lit 1100 600
wait_stepped 60 drag-prompt-dark prompt_dark 1100 600
wait_stepped 60 drag-prompt-lit-again prompt_lit 1100 600
[ "$(window_geometry "$WID")" = "$((1100 + FRAME_W))x$((600 + FRAME_H))" ] ||
    fail "the window left its dragged size while the mouse was down"

# The corner never still, between client widths of 1100 and 1000 as fast as
# xdotool moves it: the size loop's own messages then keep coming, and the
# frames go on all the same.
wiggle() {
    local x=$((GRAB_X + 1100 + FRAME_W - START_W)) y=$((GRAB_Y + 600 + FRAME_H - START_H)) d moves
    moves=$(for d in 0 20 40 60 80 100 80 60 40 20; do printf 'mousemove %d %d sleep 0.005 ' $((x - d)) "$y"; done)
    while :; do
        # shellcheck disable=SC2086
        xdotool $moves
    done
}
wiggle &
WIGGLE_PID=$!
wait_stepped 60 wiggle-prompt-lit band_lit
wait_stepped 60 wiggle-prompt-dark band_dark
wait_stepped 60 wiggle-prompt-lit-again band_lit
wait_stepped 60 wiggle-prompt-dark-again band_dark
kill "$WIGGLE_PID"
wait "$WIGGLE_PID" 2>/dev/null || true
WIGGLE_PID=
drag_corner_to 1100 600

xdotool mouseup 1
wait_until 30 released title_letterboxed 1100 600

quit_with_escape 15
grep -h 'frames in' "$GAME_LOG" || true
echo "PASS"
