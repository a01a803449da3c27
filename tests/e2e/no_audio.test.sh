#!/usr/bin/env bash
# With no sound device to open (an audio driver that does not exist) the game
# runs silent and otherwise unchanged: it starts, a game begins with its
# intro and play, and Escape ends it with status 0 and nothing on stderr.
. "$(dirname "$0")/lib.sh"

start_game_logged SDL_AUDIODRIVER=no-such-driver
wait_main_window 60
focus_game
wait_until 30 title title_shown
press Return
wait_until 10 intro intro_shown
wait_until 15 play play_shown
quit_with_escape 10
expect_quiet_stderr
echo "PASS"
