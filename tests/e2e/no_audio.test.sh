#!/usr/bin/env bash
# With no sound device to open the game runs silent and otherwise unchanged:
# it starts, a game begins with its intro and play, and Escape ends it with
# status 0 and nothing on stderr. Once with an audio driver that does not
# exist, once with ALSA on a machine without a sound card (its default device
# names a card that is not there), where alsa-lib explains on stderr why the
# device does not open unless the game keeps it quiet.
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)

play_silent() {
    start_game_logged "$@"
    wait_main_window 60
    focus_game
    wait_until 30 title title_shown
    press_until Return intro intro_shown
    wait_until 15 play play_shown
    quit_with_escape 10
    expect_quiet_stderr
}

play_silent SDL_AUDIODRIVER=no-such-driver
play_silent SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$here/no-sound-card.asound.conf"
echo "PASS"
