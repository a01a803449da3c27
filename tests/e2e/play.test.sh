#!/usr/bin/env bash
# A short session with the real program: the title screen after the credit
# animation, Enter for the stage intro, play on 25 M, the player walking right
# while Right is held, and Escape ending the program with status 0.
. "$(dirname "$0")/lib.sh"

# Colours as they appear on screen (red, green, blue).
TITLE_RED="255 90 70"       # "GORVALD"
PROMPT_WHITE="255 255 255"  # "PRESS ENTER OR SPACE", which blinks
INTRO_BLUE="110 235 255"    # "HOW HIGH CAN YOU GET"
GIRDER_RED="255 85 95"      # the core of every 25 M girder
PLAYER_FACE="255 200 150"

title_shown() {
    [ "$(count_colour "$1" 300 70 362 205 $TITLE_RED)" -gt 300 ] &&
        [ "$(count_colour "$1" 440 45 292 422 $PROMPT_WHITE)" -gt 100 ]
}
intro_shown() {
    [ "$(count_colour "$1" 460 50 282 302 $INTRO_BLUE)" -gt 300 ] &&
        [ "$(count_colour "$1" 300 70 362 205 $TITLE_RED)" -eq 0 ]
}
play_shown() {
    [ "$(count_colour "$1" 1024 700 0 90 $GIRDER_RED)" -gt 3000 ] &&
        [ -n "$(centre_x_of_colour "$1" $PLAYER_FACE)" ]
}

start_game "$GORVALD"
wait_main_window 60
focus_game
wait_until 30 title title_shown

press Return
wait_until 10 intro intro_shown
wait_until 15 play play_shown
start_x=$(centre_x_of_colour "$OUT/play.png" $PLAYER_FACE)

focus_game
press Right 1.0
shot walked
end_x=$(centre_x_of_colour "$OUT/walked.png" $PLAYER_FACE)
[ -n "$end_x" ] || fail "the player is gone after walking"
echo "player from x $start_x to x $end_x"
# 135 px/s for about a second; well over half of that on any machine.
awk -v a="$start_x" -v b="$end_x" 'BEGIN { exit !(b - a > 60) }' ||
    fail "the player did not walk right (x $start_x to $end_x)"

press Escape
expect_clean_exit 10
echo "PASS"
