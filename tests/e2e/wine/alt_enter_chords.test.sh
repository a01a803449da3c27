#!/usr/bin/env bash
# The Windows program under Wine and openbox: every Alt+Enter chord toggles
# fullscreen once, however many come between two frames. Two chords typed
# while the program stands still (so that both arrive together) leave the
# window as it was; 100 chords in about 5 s leave it so too. Enter pressed
# after them starts the game, which shows that all the chords were handled.
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/wine.sh"

trap 'end_wine; kill ${WM_PID:-} 2>/dev/null || true' EXIT
start_window_manager

chord=(keydown --delay 10 alt key --delay 10 Return keyup --delay 10 alt)

# Starts the game at its title screen, with the focus.
start_at_title() {
    start_game_logged
    wait_main_window 60
    # Under a window manager a click gives the window the focus as a player's
    # would; the main window does nothing with clicks.
    xdotool mousemove --window "$WID" 512 700 click 1
    focus_game
    wait_until 30 title title_shown
}

# The stage intro, in the window or fullscreen (there the picture is scaled
# by 1.25 between bars of 32 rows: taken back to 1024 x 768 first).
intro_either_way() {
    if [ "$(identify -format %wx%h "$1")" = 1280x1024 ]; then
        convert "$1" -crop 1280x960+0+32 +repage -sample 1024x768! "$1.scaled.png"
        intro_shown "$1.scaled.png"
    else
        intro_shown "$1"
    fi
}

# Enter starts the game once every key before it is handled; the window must
# then be $1 (WIDTHxHEIGHT) and stay so. Enter is held down, and pressed
# again every 3 s, until the intro shows: while the window manager still
# answers the toggles, Wine can hand over a press's down and up together,
# even of a key still held, and the title screen reads the key at its frames.
# The intro lasts 1.7 s: looked for a step at a time (see wait_stepped).
intro_or_press_again() {
    intro_either_way "$1" && return 0
    if [ $SECONDS -ge "$NEXT_PRESS" ]; then
        xdotool keyup Return keydown Return
        NEXT_PRESS=$((SECONDS + 3))
    fi
    return 1
}
expect_window_after_start() {
    NEXT_PRESS=$((SECONDS + 3))
    xdotool keydown Return
    wait_stepped 120 "$2" intro_or_press_again
    xdotool keyup Return
    wait_geometry "$1"
    # Still so a second later: no toggle was left to come.
    sleep 1
    [ "$(window_geometry "$WID")" = "$1" ] || fail "the window went on to $(window_geometry "$WID")"
}

start_at_title
kill -STOP "$GAME_PID"
xdotool "${chord[@]}" "${chord[@]}"
kill -CONT "$GAME_PID"
expect_window_after_start 1024x768 two-at-once
echo "two chords arriving together: windowed, as before them"
quit_with_escape 15

start_at_title
chords=()
for _ in $(seq 100); do chords+=("${chord[@]}" sleep 0.01); done
chords_at=$SECONDS
xdotool "${chords[@]}"
echo "100 chords in $((SECONDS - chords_at)) s"
expect_window_after_start 1024x768 hundred
echo "100 chords: windowed, as before them"
xdotool "${chord[@]}"
wait_geometry 1280x1024
echo "one chord more: fullscreen"
quit_with_escape 15
echo "PASS"
