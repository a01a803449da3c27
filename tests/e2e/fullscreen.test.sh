#!/usr/bin/env bash
# Fullscreen under a window manager (openbox): F11 fills the 1280 x 1024
# screen with the picture letterboxed at scale 1.25 (bars of 32 rows), F11
# again gives back the 1024 x 768 window in its place; Alt+Enter does the same
# and starts no game, in a burst of pointer moves and after a key flood as
# well; Escape still ends the program while fullscreen.
. "$(dirname "$0")/lib.sh"

trap 'stop_game; kill ${WM_PID:-} 2>/dev/null || true' EXIT
start_window_manager

# The box "W H X Y" around everything of the title's red in picture $1.
title_box() {
    convert "$1" -fill black +opaque "rgb($TITLE_RED)" -format '%@' info: |
        awk -F'[x+]' '{print $1, $2, $3, $4}'
}
# Fullscreen shows the title where the windowed box $2 lands at scale 1.25,
# 32 rows down, to within 2 pixels, and nothing in the bars.
letterboxed_title() {
    local box
    box=$(title_box "$1")
    [ "$(count_lit "$1" 1280 32 0 0)" -eq 0 ] && [ "$(count_lit "$1" 1280 32 0 992)" -eq 0 ] &&
        awk -v a="$WINDOWED_BOX" -v b="$box" 'BEGIN {
            split(a, w, " "); split(b, f, " ")
            want[1] = w[1] * 1.25; want[2] = w[2] * 1.25; want[3] = w[3] * 1.25; want[4] = w[4] * 1.25 + 32
            for (i = 1; i <= 4; i++) if (f[i] - want[i] > 2 || want[i] - f[i] > 2) exit 1
        }'
}
windowed_title() { title_shown "$1" && [ "$(identify -format '%wx%h' "$1")" = 1024x768 ]; }

start_game_logged
wait_main_window 60
focus_game
wait_until 30 title title_shown
WINDOWED_BOX=$(title_box "$OUT/title.png")
place=$(window_position "$WID")
echo "windowed at $place, title box $WINDOWED_BOX"

for chord in F11 alt+Return; do
    focus_game
    xdotool key "$chord"
    wait_geometry 1280x1024
    [ "$(window_position "$WID")" = 0,0 ] || fail "$chord: the fullscreen window is at $(window_position "$WID")"
    wait_until 10 "fullscreen-$chord" letterboxed_title
    # Still the title screen a moment later: the chord started nothing.
    sleep 0.5
    shot "still-title-$chord"
    letterboxed_title "$OUT/still-title-$chord.png" || fail "$chord left the title screen"

    xdotool key "$chord"
    wait_geometry 1024x768
    wait_until 10 "windowed-$chord" windowed_title
    [ "$(window_position "$WID")" = "$place" ] || fail "$chord: back at $(window_position "$WID"), not $place"
done

# F11 in a burst of pointer moves over the window: no key flood, the key
# counts. (Back only once the burst is over: the keys held are read again when
# the queue runs dry.) The moves come 1000 at once, each thousand far more
# than a frame's worth of events, but 12 000 in all: fewer than the 16 384
# unread events beyond which the program lets a key's edge go, however far
# behind a busy machine leaves it.
FLOOD=$(dirname "$0")/xflood.py
xdotool mousemove --window "$WID" 500 400
python3 "$FLOOD" 3 motion 0.25 &
flood=$!
HELPERS+=("$flood")
sleep 1
focus_game
xdotool key F11
wait_geometry 1280x1024
wait "$flood"
xdotool key F11
wait_geometry 1024x768

# After a key flood the program stops asking for key events a while (the
# state is asked of the server instead), and then asks again: as the X
# server tells of the window's selections. F11 then counts.
keys_selected() { xwininfo -id "$WID" -events | grep -q '^ *KeyPress$'; }
python3 "$FLOOD" 2 x
deadline=$((SECONDS + 30))
until keys_selected; do
    running "$GAME_PID" || fail "the program ended after the key flood"
    [ $SECONDS -lt $deadline ] || fail "the program did not ask for key events again within 30 s of the flood"
    sleep 0.1
done
focus_game
xdotool key F11
wait_geometry 1280x1024
quit_with_escape 10
expect_quiet_stderr
echo "PASS"
