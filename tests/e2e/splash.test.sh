#!/usr/bin/env bash
# The splash screen of the real program: it shows the picture with the title
# line under it, Enter closes it and the main window (with the program's icon)
# follows without the game starting, a click closes it, and left alone it
# closes by itself.
. "$(dirname "$0")/lib.sh"

TITLE_CYAN="90 245 255"    # "GORVALD  -  v0.1.5"
GAME_TITLE_RED="255 90 70" # "GORVALD" of the main window's title screen
INTRO_BLUE="110 235 255"   # "HOW HIGH CAN YOU GET": a game was started

# Sets WID to the splash: the visible 960 x 540 window of the program,
# waiting up to $1 seconds.
wait_splash_window() {
    local deadline=$((SECONDS + $1)) wid
    while [ $SECONDS -lt $deadline ]; do
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before its splash appeared"
        for wid in $(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null || true); do
            if [ "$(xdotool getwindowgeometry "$wid" 2>/dev/null |
                awk '/Geometry:/ {print $2}')" = 960x540 ]; then
                WID=$wid
                return 0
            fi
        done
        sleep 0.1
    done
    fail "no 960 x 540 splash within $1 s"
}

splash_gone() {
    local wid
    for wid in $(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null || true); do
        [ "$(xdotool getwindowgeometry "$wid" 2>/dev/null | awk '/Geometry:/ {print $2}')" \
            != 960x540 ] || return 1
    done
}

# The picture fills the splash above the title line (a scene of many lit
# pixels), the title line sits in its box in its colour, centred, and
# nothing of that colour is anywhere else.
splash_shown() {
    local centre
    [ "$(count_lit "$1" 960 480 0 0)" -gt 20000 ] || return 1
    [ "$(count_colour "$1" 920 36 20 489 $TITLE_CYAN)" -gt 50 ] || return 1
    [ "$(count_colour "$1" 960 489 0 0 $TITLE_CYAN)" -eq 0 ] || return 1
    centre=$(centre_x_of_colour "$1" $TITLE_CYAN)
    awk -v c="$centre" 'BEGIN { exit !(c > 476 && c < 484) }'
}

attract_shown() {
    [ "$(count_colour "$1" 460 50 282 302 $INTRO_BLUE)" -eq 0 ] &&
        [ "$(count_lit "$1" 1024 768 0 0)" -gt 500 ]
}
title_screen_shown() {
    [ "$(count_colour "$1" 300 70 362 205 $GAME_TITLE_RED)" -gt 300 ] &&
        [ "$(count_colour "$1" 460 50 282 302 $INTRO_BLUE)" -eq 0 ]
}

# 1. Enter closes the splash; the main window follows and stays on its
#    attract screens: the closing key does not start a game.
start_game
wait_splash_window 30
wait_until 5 splash splash_shown
xdotool windowfocus --sync "$WID"
xdotool key Return
wait_main_window 10
splash_gone || fail "the splash is still up beside the main window"
# The icon comes a moment after the window itself.
if command -v xprop >/dev/null; then
    icon_deadline=$((SECONDS + 5))
    until xprop -id "$WID" _NET_WM_ICON | grep -q 'Icon (64 x 64)'; do
        [ $SECONDS -lt $icon_deadline ] || fail "the main window has not got the program's icon"
        sleep 0.1
    done
fi
wait_until 5 main attract_shown
wait_until 30 main-title title_screen_shown
focus_game
press Escape
expect_clean_exit 10

# 2. A click on the picture closes it.
start_game
wait_splash_window 30
xdotool mousemove --window "$WID" 300 200 click 1
wait_main_window 10
focus_game
press Escape
expect_clean_exit 10

# 3. Left alone, it closes after its three seconds.
start_game
wait_splash_window 30
wait_main_window 15
splash_gone || fail "the splash is still up beside the main window"
focus_game
press Escape
expect_clean_exit 10
echo "PASS"
