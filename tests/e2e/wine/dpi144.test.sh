#!/usr/bin/env bash
# The Windows program under Wine at 144 dpi (150 %) on the 1280 x 1024
# screen. Windows are sized in points, scaled by the monitor's DPI and then
# shrunk to the work area keeping their shape: the splash (960 x 540 points,
# 1440 x 810 pixels) is 1280 x 720, and the main window (1024 x 768 points,
# 1536 x 1152 pixels) keeps its 4:3 client area as large as the screen
# allows with its frame (1270 x 953 under Wine 8), the title screen
# letterboxed in it. Escape ends the program with status 0.
. "$(dirname "$0")/../lib.sh"
# A prefix of its own: the DPI setting must not reach the other tests.
export WINEPREFIX=$OUT/wineprefix
. "$(dirname "$0")/wine.sh"
"$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
    >/dev/null 2>&1 || fail "cannot set Wine's DPI"

# The splash scaled by 4/3 from its 960 x 540: its scene lit above, its
# title line in cyan near the bottom, centred.
big_splash_shown() {
    local centre
    [ "$(count_lit "$1" 1280 640 0 0)" -gt 30000 ] || return 1
    [ "$(count_colour "$1" 1226 48 27 652 $SPLASH_CYAN)" -gt 80 ] || return 1
    centre=$(centre_x_of_colour "$1" $SPLASH_CYAN 2>/dev/null)
    awk -v c="$centre" 'BEGIN { exit !(c > 634 && c < 646) }'
}

# The main window: the visible one named Gorvald (the splash has no name).
wait_named_window() {
    local deadline=$((SECONDS + $1)) wid
    while [ $SECONDS -lt $deadline ]; do
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before its window appeared"
        for wid in $(xdotool search --onlyvisible --name '^Gorvald$' 2>/dev/null || true); do
            WID=$wid
            return 0
        done
        sleep 0.2
    done
    fail "no window named Gorvald within $1 s"
}

start_game_logged
wait_splash_window 60 1280x720
wait_until 5 splash big_splash_shown
continue_game
wait_named_window 30
# Under Wine without a window manager the X window is the client area.
IFS=x read -r width height <<<"$(window_geometry "$WID")"
IFS=, read -r left top <<<"$(window_position "$WID")"
echo "main window at 144 dpi: client area ${width} x $height at $left,$top"
# Larger than at 96 dpi, 4:3 within a pixel, all of it on the screen, and
# centred across it (the frame's sides are alike).
[ "$height" -gt 768 ] || fail "the client area is $width x $height: not scaled for 144 dpi"
[ $((width * 3 - height * 4)) -le 4 ] && [ $((height * 4 - width * 3)) -le 4 ] ||
    fail "the client area is $width x $height: not 4:3"
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le 1280 ] &&
    [ $((top + height)) -le 1024 ] || fail "the client area $width x $height at $left,$top leaves the screen"
[ $((2 * left + width - 1280)) -le 1 ] && [ $((1280 - 2 * left - width)) -le 1 ] ||
    fail "the client area $width x $height at $left,$top is not centred across the screen"
focus_game
wait_until 30 title title_letterboxed "$width" "$height"

quit_with_escape 15
echo "PASS"
