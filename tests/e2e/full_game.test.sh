#!/usr/bin/env bash
# A whole game with the real program, seen and heard: the splash, the silent
# title screen, Enter for the intro, a walk and a jump on 25 M (heard as the
# jump's sweep), three deaths under the barrels rolling down to the oil drum
# (each a burst of sparks and a burst of noise), the silent game-over screen,
# a new game, and Escape with status 0 and nothing on stderr.
. "$(dirname "$0")/lib.sh"

SPARK_RED="255 90 90" # the particles of the player's death
SECOND=$SAMPLE_BYTES_PER_SECOND

# True when $1 lies within [$2, $3].
between() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

# Polls the screen for up to $1 s until a death shows: the sparks of it, or
# the stage with no player on it (the pause after a death), or the stage gone
# (a poll on a busy machine can miss both, the sparks last under 0.8 s). Then
# DEATH_FROM is the sound's position before the last screenshot that still
# showed the player, and DEATH_SEEN its position before the one that showed
# the death: the explosion begins between the two, give or take a buffer.
# Each poll counts all its colours in one pass, to be quick.
wait_for_death() {
    local deadline=$((SECONDS + $1)) mark histogram girders player
    DEATH_FROM=$(audio_bytes)
    while :; do
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended while waiting for a death"
        mark=$(audio_bytes)
        shot "$2"
        histogram=$(colour_histogram "$OUT/$2.png")
        girders=$(histogram_count "$histogram" $GIRDER_RED)
        player=$(histogram_count "$histogram" $PLAYER_FACE)
        if [ "$(histogram_count "$histogram" $SPARK_RED)" -ge 6 ]; then
            [ "$player" -eq 0 ] || fail "sparks, but the player is still drawn"
            DEATH_SEEN=$mark
            echo "death $life: sparks seen"
            return 0
        fi
        if [ "$girders" -le 3000 ] || [ "$player" -eq 0 ]; then
            DEATH_SEEN=$mark
            echo "death $life: the player gone from the stage"
            return 0
        fi
        DEATH_FROM=$mark
        [ $SECONDS -lt $deadline ] || fail "no death within $1 s"
    done
}

capture_audio
start_game_logged

# The splash, closing by itself, then the title screen after the credits.
wait_splash_window 30
wait_until 5 splash splash_shown
continue_game
wait_main_window 15
focus_game
wait_until 30 title title_shown
# A second of the attract screens' sound, however long the capture takes.
attract_end=$(($(audio_bytes) + SECOND))
audio_silent 0 "$attract_end" || fail "the attract screens are not silent"

press_until Return intro intro_shown
wait_until 15 play play_shown
read -r start_x _ < <(centre_of_colour "$OUT/play.png" $PLAYER_FACE) || fail "no player"

# 135 px/s: Right held until the player is 80 px along, then let go.
hold_until Right walked player_right_of 80 "$start_x"
read -r walked_x walked_y <<<"$PLAYER_AT"
echo "walked from x $start_x to x $walked_x"
between "$walked_x" $((${start_x%.*} + 60)) 894 || fail "the player did not walk right"

# A jump from standing rises about 56 px and sounds its sweep: a triangle of
# level 0.85 x 0.25 x 28000, peak 0.18 of full scale at its start. Its sound
# lies after what the capture held at the press and, once the jump shows, at
# most a few buffers past what it holds then; the last footsteps (peak 0.03)
# may come before it, so the burst starts at the first sample above 0.1.
jump_from=$(audio_bytes)
jumped() {
    local y
    read -r _ y < <(centre_of_colour "$1" $PLAYER_FACE)
    [ -n "$y" ] && awk -v y="$y" -v y0="$walked_y" 'BEGIN { exit !(y < y0 - 25) }'
}
# The player is off the ground for 0.8 s, and a screenshot on a busy machine
# takes a good part of that: a jump the screenshots missed is tried again (its
# sound is the same sweep, and the first one is what is heard).
jump_seen_on_screen() {
    local try deadline
    for try in 1 2 3 4 5 6; do
        xdotool keydown space
        deadline=$(awk -v s="$(date +%s.%N)" 'BEGIN { printf "%.3f", s + 1.2 }')
        while :; do
            shot jump
            if jumped "$OUT/jump.png"; then
                xdotool keyup space
                return 0
            fi
            awk -v d="$deadline" -v n="$(date +%s.%N)" 'BEGIN { exit !(n < d) }' || break
        done
        xdotool keyup space
        echo "jump $try not caught on screen; again"
        wait_until 10 "jump-landed" player_still
    done
    return 1
}
LAST_PLAYER_AT=
jump_seen_on_screen || fail "no jump seen on screen in six tries"
jump_seen=$(audio_bytes)
jump_end=$((jump_seen + SECOND / 2))
jump_at=$(loud_from "$jump_from" "$jump_end" 0.1)
[ -n "$jump_at" ] || fail "no sound above 0.1 of full scale from the jump's press on"
read -r peak freq < <(audio_burst jump "$jump_at" "$jump_end" 0.05)
echo "jump: peak $peak of full scale, rough frequency $freq Hz"
between "$peak" 0.15 0.21 || fail "the jump's peak is $peak, not about 0.18"
between "$freq" 200 1000 || fail "the jump's sweep is at $freq Hz, not 310 Hz rising"

# Standing on the bottom girder, in the barrels' path to the oil drum: a
# death, two more after each new intro, then the game is over. Each death
# sounds an explosion: noise of level 0.65 x 0.48 x 28000, peak 0.27.
for life in 1 2 3; do
    wait_for_death 90 "death$life"
    burst_at=$(loud_from "$DEATH_FROM" $((DEATH_SEEN + SECOND)) 0.1)
    [ -n "$burst_at" ] || fail "death $life: no sound above 0.1 of full scale around it"
    read -r peak freq < <(audio_burst "death$life" "$burst_at" $((DEATH_SEEN + SECOND)) 0.05)
    echo "death $life: peak $peak of full scale, rough frequency $freq Hz"
    between "$peak" 0.22 0.32 || fail "the explosion's peak is $peak, not about 0.27"
    [ "$freq" -gt 2000 ] || fail "the explosion at $freq Hz does not sound like noise"
    if [ $life -lt 3 ]; then
        wait_stepped 30 "intro$life" intro_shown
        wait_until 15 "play$life" play_shown
    fi
done
wait_until 10 game-over game_over_shown
game_over_from=$(audio_bytes)
audio_silent "$game_over_from" $((game_over_from + SECOND)) || fail "the game-over screen is not silent"

focus_game
press_until Return new-intro intro_shown
wait_until 15 new-play play_shown

quit_with_escape 10
expect_quiet_stderr
echo "PASS"
