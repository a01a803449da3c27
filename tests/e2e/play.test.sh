#!/usr/bin/env bash
# A short session with the real program: the title screen after the credit
# animation, Enter for the stage intro, play on 25 M, the player walking right
# while Right is held, and Escape ending the program with status 0.
. "$(dirname "$0")/lib.sh"

start_game
wait_main_window 60
focus_game
wait_until 30 title title_shown

press_until Return intro intro_shown
wait_until 15 play play_shown
start_x=$(centre_x_of_colour "$OUT/play.png" $PLAYER_FACE)

focus_game
# 135 px/s while Right is held: held until the player is 80 px along.
hold_until Right walked player_right_of 80 "$start_x"
read -r end_x _ <<<"$PLAYER_AT"
echo "player from x $start_x to x $end_x"
awk -v a="$start_x" -v b="$end_x" 'BEGIN { exit !(b - a > 60) }' ||
    fail "the player did not walk right (x $start_x to $end_x)"

quit_with_escape 10
echo "PASS"
