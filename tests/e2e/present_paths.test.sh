#!/usr/bin/env bash
# The two ways of showing a picture (GORVALD_PRESENT): the texture drawn by
# OpenGL (here Mesa's llvmpipe) and the window surface the game scales itself
# show the same title screen, pixel for pixel at a scale of 1 (the blinking
# prompt left out, the pulsing credit line by its shape only), and the game on
# its own picks the window surface here, where no graphics card draws: no
# OpenGL threads. So too on an X display of depth 16, where the window
# surface holds 5-6-5 pixels: the same title, each colour within the steps
# of 16 bits; and at depth 30, where SDL has no window surface, through an
# image of the game's own in 10 bits a channel. At depth 8 it ends at once
# with one line naming the depth.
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

# X servers of other depths, each of its own; DISPLAY names it while it runs.
MAIN_DISPLAY=$DISPLAY
DEPTH_PID=
trap 'stop_game; [ -z "$DEPTH_PID" ] || kill "$DEPTH_PID" 2>/dev/null || true' EXIT
start_x_of_depth() {
    local numbers=$OUT/display-$1 deadline=$((SECONDS + 20))
    : >"$numbers"
    Xvfb -displayfd 3 -screen 0 "1280x1024x$1" -nolisten tcp 3>"$numbers" >"$OUT/xvfb-$1.log" 2>&1 &
    DEPTH_PID=$!
    until [ -s "$numbers" ]; do
        running "$DEPTH_PID" || fail "Xvfb of depth $1 ended as it started: $(tail -n 3 "$OUT/xvfb-$1.log")"
        [ $SECONDS -lt $deadline ] || fail "Xvfb of depth $1 did not start"
        sleep 0.1
    done
    export DISPLAY=:$(cat "$numbers")
}
stop_x_of_depth() {
    kill "$DEPTH_PID" 2>/dev/null || true
    wait "$DEPTH_PID" 2>/dev/null || true
    DEPTH_PID=
    export DISPLAY=$MAIN_DISPLAY
}

start_x_of_depth 16
start_game_logged
wait_main_window 60
focus_game
threads=$(awk '/^Threads/ {print $2}' "/proc/$GAME_PID/status")
[ "$threads" -le 4 ] || fail "$threads threads at depth 16: the game took OpenGL"
# The title as the 24-bit display shows it above, each colour within 5 % of
# the colour cube: 5, 6 and 5 bits keep each channel within 8 of its 8-bit
# value, and ImageMagick reads a 16-bit window a little brighter still
# (black as 8 0 8).
title_as_in_24_bits() {
    convert "$1" -fuzz 5% -fill black -opaque black "$OUT/black-$DEPTH.png"
    without_prompt "$OUT/black-$DEPTH.png" "$OUT/still-$DEPTH.png"
    [ "$(compare -metric AE -fuzz 5% "$OUT/still-surface.png" "$OUT/still-$DEPTH.png" null: 2>&1 || true)" = 0 ]
}
DEPTH=16
wait_until 30 title-16 title_as_in_24_bits
quit_with_escape 10
expect_quiet_stderr
stop_x_of_depth
echo "depth 16: the window surface, $threads threads, the title within the steps of 16 bits"

start_x_of_depth 30
DEPTH=30
start_game_logged
wait_main_window 60
focus_game
threads=$(awk '/^Threads/ {print $2}' "/proc/$GAME_PID/status")
[ "$threads" -le 4 ] || fail "$threads threads at depth 30: the game took OpenGL"
wait_until 30 title-30 title_as_in_24_bits
quit_with_escape 10
expect_quiet_stderr
stop_x_of_depth
echo "depth 30: the game's own image, $threads threads, the title as in 24 bits"

start_x_of_depth 8
status=0
timeout 60 "$GORVALD" 2>"$OUT/depth-8.log" || status=$?
[ "$status" -eq 1 ] || fail "at depth 8 the status is $status, not 1: $(head -c 300 "$OUT/depth-8.log")"
[ "$(wc -l <"$OUT/depth-8.log")" -eq 1 ] &&
    grep -q '^gorvald: cannot open a window: .*has 8 bits a pixel' "$OUT/depth-8.log" ||
    fail "at depth 8 stderr is not one line naming the depth: $(head -c 300 "$OUT/depth-8.log")"
stop_x_of_depth
echo "depth 8: status 1, $(cat "$OUT/depth-8.log")"
echo "PASS"
