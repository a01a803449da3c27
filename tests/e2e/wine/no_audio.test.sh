#!/usr/bin/env bash
# The Windows program under Wine with no sound device at all: waveOut cannot
# open, and the game plays on, silent: title screen, Enter for the intro, play,
# Escape with status 0.
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/wine.sh"

no_wine_audio
start_game_logged
wait_main_window 60
focus_game
wait_until 30 title title_shown
press_until Return intro intro_shown
wait_until 15 play play_shown
quit_with_escape 15
echo "PASS"
