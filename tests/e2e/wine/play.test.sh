#!/usr/bin/env bash
# The Windows program under Wine, seen and heard: the splash first, then the
# 1024 x 768 window "Gorvald" with its silent title screen, Enter for the
# stage intro, play on 25 M, a jump heard as its sweep, and Escape ending the
# program with status 0.
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/wine.sh"

between() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

capture_wine_audio
start_game_logged

wait_splash_window 60
wait_until 5 splash splash_shown
continue_game
wait_main_window 30
focus_game
wait_until 30 title title_shown
# The stream runs from the main window's start: the attract screens are silent.
wait_audio_bytes "$SAMPLE_BYTES_PER_SECOND"
attract_end=$(audio_bytes)
audio_silent 0 "$attract_end" || fail "the attract screens are not silent"

press_until Return intro intro_shown
wait_until 15 play play_shown
read -r _ standing_y < <(centre_of_colour "$OUT/play.png" $PLAYER_FACE) || fail "no player"

# A jump from standing rises about 56 px and sounds its sweep (peak about 0.18
# of full scale at its start).
jump_from=$(audio_bytes)
press space 0.15
jumped() {
    local y
    read -r _ y < <(centre_of_colour "$1" $PLAYER_FACE)
    [ -n "$y" ] && awk -v y="$y" -v y0="$standing_y" 'BEGIN { exit !(y < y0 - 25) }'
}
wait_until 3 jump jumped
wait_audio_bytes $((jump_from + SAMPLE_BYTES_PER_SECOND))
read -r peak freq < <(audio_burst jump "$jump_from" "$(audio_bytes)" 0.05)
echo "jump: peak $peak of full scale, rough frequency $freq Hz"
between "$peak" 0.15 0.21 || fail "the jump's peak is $peak, not about 0.18"
between "$freq" 200 1000 || fail "the jump's sweep is at $freq Hz, not 310 Hz rising"

quit_with_escape 15
echo "PASS"
