#!/usr/bin/env bash
# The two ways of showing a picture (GORVALD_PRESENT): the texture drawn by
# OpenGL (here Mesa's llvmpipe) and the window surface the game scales itself
# show the same title screen, pixel for pixel at a scale of 1 (the blinking
# prompt left out, the pulsing credit line by its shape only), and the game on its own picks the window surface here,
# where no graphics card draws: no OpenGL threads.
. "$(dirname "$0")/lib.sh"

# The prompt blinks: black it out. The credit line's colour pulses: keep its shape in white.
without_prompt() {
    convert "$1" -fill black -draw "rectangle 282,412 742,477" \
        -region 1024x40+0+700 -fill white +opaque black "$2"
}

for path in texture surface; do
    start_game_logged GORVALD_PRESENT=$path
    wait_main_window 60
    focus_game
    wait_until 30 "title-$path" title_shown
    without_prompt "$OUT/title-$path.png" "$OUT/still-$path.png"
    stop_game
done
differ=$(compare -metric AE "$OUT/still-texture.png" "$OUT/still-surface.png" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "the two paths differ in $differ pixels"

start_game_logged
wait_main_window 60
threads=$(awk '/^Threads/ {print $2}' "/proc/$GAME_PID/status")
# The game, its sound; llvmpipe alone would bring a dozen more.
[ "$threads" -le 4 ] || fail "$threads threads: the game took OpenGL in a virtual X server"
stop_game
echo "PASS"
