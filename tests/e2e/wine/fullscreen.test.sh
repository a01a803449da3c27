#!/usr/bin/env bash
# The Windows program under Wine and a window manager (openbox): F11 fills
# the 1280 x 1024 screen, the picture letterboxed at scale 1.25 (bars of 32
# rows), F11 again gives the 1024 x 768 window back; Alt+Enter does the same
# and starts no game; Escape ends the program with status 0.
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/wine.sh"

trap 'end_wine; kill ${WM_PID:-} 2>/dev/null || true' EXIT
start_window_manager

fullscreen_title() {
    [ "$(count_lit "$1" 1280 32 0 0)" -eq 0 ] && [ "$(count_lit "$1" 1280 32 0 992)" -eq 0 ] &&
        [ "$(count_colour "$1" 375 88 452 288 $TITLE_RED)" -gt 400 ]
}

start_game_logged
wait_main_window 60
# Under a window manager a click gives the window the focus as a player's
# would; the main window does nothing with clicks.
xdotool mousemove --window "$WID" 512 700 click 1
focus_game
wait_until 30 title title_shown

press F11
wait_geometry 1280x1024
wait_until 5 fullscreen fullscreen_title
press F11
wait_geometry 1024x768
wait_until 5 windowed title_shown

xdotool keydown alt key Return keyup alt
wait_geometry 1280x1024
wait_until 5 fullscreen-alt fullscreen_title
xdotool keydown alt key Return keyup alt
wait_geometry 1024x768
wait_until 5 windowed-alt title_shown

quit_with_escape 15
echo "PASS"
