#!/usr/bin/env bash
# The splash screen of the real program: it shows the picture with the title
# line under it and closes by itself; Enter closes it at once and the main
# window (with the program's icon) follows without the game starting; a click
# closes it too.
. "$(dirname "$0")/lib.sh"

splash_gone() {
    local wid
    for wid in $(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null || true); do
        [ "$(window_geometry "$wid")" != 960x540 ] || return 1
    done
}

# The main window's attract screens, with no game started (no intro text).
attract_shown() {
    [ "$(count_colour "$1" 460 50 282 302 $INTRO_BLUE)" -eq 0 ] &&
        [ "$(count_lit "$1" 1024 768 0 0)" -gt 500 ]
}

# Acts on the splash with the command "$@" (on the splash window $WID) while
# the program is held with its splash up (see wait_splash_window), and lets
# it go on: the action is met before the splash's three seconds can end it.
close_splash_with() {
    start_game
    wait_splash_window 30
    "$@" || fail "could not act on the splash: $*"
    continue_game
}
enter_on_splash() { xdotool windowfocus --sync "$WID" key Return; }
click_on_splash() { xdotool mousemove --window "$WID" 300 200 click 1; }

# 1. Left alone, it shows its picture and title, then closes after its three
#    seconds and the main window follows.
start_game
wait_splash_window 30
wait_until 3 splash splash_shown
continue_game
wait_main_window 15
splash_gone || fail "the splash is still up beside the main window"
focus_game
quit_with_escape 10

# 2. Enter closes it; the main window follows with its icon and stays on its
#    attract screens: the closing key does not start a game.
close_splash_with enter_on_splash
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
wait_until 30 main-title title_shown
focus_game
quit_with_escape 10

# 3. A click on the picture closes it.
close_splash_with click_on_splash
wait_main_window 10
focus_game
quit_with_escape 10
echo "PASS"
