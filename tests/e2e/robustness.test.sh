#!/usr/bin/env bash
# About a minute of rough handling of the real program: scripted and random
# keys (seeded: the seed is printed, and E2E_SEED=N replays its choices), the
# window resized to tiny, huge and odd sizes, minimised and restored. Then
# Escape ends it with status 0 and nothing on stderr. In the
# AddressSanitizer build the run is also a leak check.
#
# Under a bare X server (no window manager) `xdotool windowminimize` and
# `windowactivate` do nothing, but `windowunmap` and `windowmap` do: SDL
# reports them as minimised and restored. After a restore the focus is given
# back by hand, as a window manager would.
. "$(dirname "$0")/lib.sh"

SEED=${E2E_SEED:-$((($(date +%s) + $$) % 32768))}
echo "seed $SEED (E2E_SEED=$SEED replays it)"
RANDOM=$SEED
PLAY_SECONDS=60

GAME_KEYS=(Left Right Up Down a d w s space Control_L Control_R Return)
OTHER_KEYS=(x Tab F1 Shift_L Caps_Lock BackSpace KP_Enter) # none of them may matter
SIZES=("1 1" "2 3" "3000 2000" "1027 769" "333 999" "640 480" "1024 768")

# The random choices are made in this shell, never in a $(...) subshell,
# which bash would seed afresh: only so does the seed replay them.
# Sets PICK to a random entry of the array named $1.
pick() {
    local -n list=$1
    PICK=${list[RANDOM % ${#list[@]}]}
}
# Sets HOLD to a random duration from 0.02 s up to $1 s; pause sleeps one.
random_seconds() {
    local r=$((RANDOM % 1000))
    HOLD=$(awk -v r=$r -v max="$1" 'BEGIN { printf "%.3f", 0.02 + r / 1000 * (max - 0.02) }')
}
pause() {
    random_seconds "$1"
    sleep "$HOLD"
}

# At 333 x 999 the picture is 333 x 250 with bars of 375 rows above and
# below it.
narrow_letterboxed() {
    [ "$(count_lit "$1" 333 370 0 0)" -eq 0 ] && [ "$(count_lit "$1" 333 370 0 629)" -eq 0 ] &&
        [ "$(count_lit "$1" 333 240 0 380)" -gt 100 ]
}

alive() { kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during: $*"; }

resize() {
    xdotool windowmove "$WID" 0 0 windowsize "$WID" "$1" "$2"
    alive "resize to $1 x $2"
}

minimise_and_restore() {
    xdotool windowunmap --sync "$WID"
    pause 1.0
    alive "minimised"
    xdotool windowmap --sync "$WID"
    focus_game
    alive "restored"
}

# The leak check: the sanitizer's own runtime must come first, and Mesa's
# software GL driver is kept loaded to the end. SDL unloads it when it closes
# its display, before the leak check runs, and what the driver still held
# would then look leaked, from a module with no name to suppress it by.
sanitizer_env=()
asan=$(ldd "$GORVALD" | awk '/libasan/ {print $3}')
if [ -n "$asan" ]; then
    echo "AddressSanitizer build: leak check on"
    preload=$asan
    # The driver of the program's own architecture: other architectures'
    # Mesa may be installed beside it (a cross build's libraries).
    dri=$(realpath "$(dirname "$asan")")/dri/swrast_dri.so
    [ -e "$dri" ] && preload="$preload $dri"
    sanitizer_env=("LD_PRELOAD=$preload" "ASAN_OPTIONS=detect_leaks=1"
        "LSAN_OPTIONS=suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp:print_suppressions=0")
fi

start_game_logged "${sanitizer_env[@]}"
wait_main_window 120
focus_game

# Scripted: every size once while a game runs, a minimise in play.
wait_until 60 title status_line_shown
press Return
for size in "${SIZES[@]}"; do
    # shellcheck disable=SC2086
    resize $size
    [ "$size" != "333 999" ] || wait_until 5 narrow narrow_letterboxed
    pick GAME_KEYS
    press "$PICK" 0.3
done
minimise_and_restore

# Random: keys alone and together, bursts of taps, resizes and minimises.
deadline=$((SECONDS + PLAY_SECONDS))
actions=0
while [ $SECONDS -lt $deadline ]; do
    roll=$((RANDOM % 100))
    if [ $roll -lt 55 ]; then
        pick GAME_KEYS
        random_seconds 0.4
        press "$PICK" "$HOLD"
    elif [ $roll -lt 70 ]; then
        pick GAME_KEYS
        first=$PICK
        pick GAME_KEYS
        xdotool keydown "$first" keydown "$PICK"
        pause 0.6
        xdotool keyup "$PICK" keyup "$first"
    elif [ $roll -lt 78 ]; then
        taps=()
        for _ in 1 2 3; do
            pick GAME_KEYS
            taps+=("$PICK")
        done
        pick OTHER_KEYS
        xdotool key --delay 5 "${taps[@]}" "$PICK"
    elif [ $roll -lt 84 ]; then
        pick OTHER_KEYS
        press "$PICK" 0.1
    elif [ $roll -lt 95 ]; then
        pick SIZES
        # shellcheck disable=SC2086
        resize $PICK
        pause 0.3
    else
        minimise_and_restore
    fi
    alive "random action $actions"
    actions=$((actions + 1))
done
echo "$actions random actions"

# Back to the full picture: it still draws, and Escape ends it.
xdotool keyup "${GAME_KEYS[@]}"
resize 1024 768
focus_game
wait_until 10 end status_line_shown
quit_with_escape 60
expect_quiet_stderr
echo "PASS"
