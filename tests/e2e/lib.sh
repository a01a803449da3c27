# Shared by the end-to-end tests. A test script sources this first, with the
# program's path and a screenshot folder as its arguments; the script then runs
# again inside a virtual X server of its own. Every wait polls for a condition
# with a deadline, so a slow machine only makes the test slower.
set -euo pipefail

# A run that fails with this status runs once more: what failed was the
# machine's, not the program's (see wine.sh).
RUN_AGAIN_STATUS=75

if [ -z "${GORVALD_E2E_INSIDE:-}" ]; then
    export GORVALD_E2E_INSIDE=1
    for attempt in 1 2; do
        status=0
        # -noreset: with no window manager, the server has no client at all
        # between two programs of a test, and would start afresh then; a
        # program connecting while a busy machine does that finds no display.
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@" || status=$?
        if [ "$status" -ne "$RUN_AGAIN_STATUS" ] || [ "$attempt" -eq 2 ]; then exit "$status"; fi
        echo "once more:" >&2
    done
fi

GORVALD=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.wav "$OUT"/*.log
export SDL_AUDIODRIVER=dummy
GAME_PID=
GAME_LOG=
WID=

fail() {
    echo "FAIL: $*" >&2
    if [ -n "$GAME_LOG" ] && [ -s "$GAME_LOG" ]; then
        echo "--- stderr of the program (last 80 lines of $GAME_LOG):" >&2
        tail -n 80 "$GAME_LOG" >&2
    fi
    echo "screenshots in $OUT" >&2
    exit "${FAIL_STATUS:-1}"
}

# How the program ended, for a failure's message: "status N", or the signal.
ended_how() {
    local status=0
    wait "$GAME_PID" 2>/dev/null || status=$?
    if [ "$status" -gt 128 ]; then echo "signal $(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128)))"; else echo "status $status"; fi
}

# Whether process $1 runs: an ended child stays a zombie until waited for.
running() { [ -r "/proc/$1/stat" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# Helpers a test starts in the background (a flood, a grabber), by process:
# they hold the test's output open, and CTest would wait for them to end at
# its limit. They end with the test (see stop_game).
HELPERS=()
end_helpers() {
    local pid
    for pid in "${HELPERS[@]}"; do kill "$pid" 2>/dev/null || true; done
    HELPERS=()
}

# Ends the program if it still runs: SIGTERM, and SIGKILL if that has not
# ended it within 10 s, so that a program that ignores it cannot hold the test.
stop_game() {
    end_helpers
    if [ -n "$GAME_PID" ] && running "$GAME_PID"; then
        # A program stopped by a step (see wait_stepped) gets its signal too.
        kill "$GAME_PID" 2>/dev/null || true
        kill -CONT "$GAME_PID" 2>/dev/null || true
        local deadline=$((SECONDS + 10))
        while running "$GAME_PID" && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
        if running "$GAME_PID"; then
            echo "the program outlived SIGTERM by 10 s: killed" >&2
            kill -KILL "$GAME_PID" 2>/dev/null || true
        fi
        wait "$GAME_PID" 2>/dev/null || true
    fi
}
trap stop_game EXIT

start_game() {
    "$GORVALD" &
    GAME_PID=$!
}

# Starts the program like start_game, its stderr going to $OUT/stderr.log,
# which a failure shows. Arguments (VAR=value) set its environment.
start_game_logged() {
    GAME_LOG=$OUT/stderr.log
    env "$@" "$GORVALD" 2>"$GAME_LOG" &
    GAME_PID=$!
}

# The size of window $1 as WIDTHxHEIGHT, and its place as X,Y; empty once
# it is gone.
window_geometry() { xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry:/ {print $2}'; }
window_position() { xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Position:/ {print $2}'; }

# Waits up to $2 s (30 unless given) for the game's window to be $1
# (WIDTHxHEIGHT). A busy machine can take several seconds over a key that
# waits behind others (a flood's) and the window manager's answer.
wait_geometry() {
    local deadline=$((SECONDS + ${2:-30}))
    until [ "$(window_geometry "$WID")" = "$1" ]; do
        running "$GAME_PID" || fail "the program ended while its window was to become $1"
        [ $SECONDS -lt $deadline ] || fail "the window is $(window_geometry "$WID"), not $1, after ${2:-30} s"
        sleep 0.1
    done
}

# A window manager, for what bare Xvfb cannot do alone (fullscreen, focus by
# click).
source "$(dirname "${BASH_SOURCE[0]}")/window_manager.sh"

# Sets WID to the game's main window: the 1024 x 768 one named Gorvald (the
# splash screen before it is smaller), waiting up to $1 seconds.
wait_main_window() {
    local deadline=$((SECONDS + ${1:-60})) wid
    while [ $SECONDS -lt $deadline ]; do
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended before its window appeared"
        for wid in $(xdotool search --onlyvisible --name '^Gorvald$' 2>/dev/null || true); do
            if [ "$(window_geometry "$wid")" = 1024x768 ]; then
                WID=$wid
                return 0
            fi
        done
        sleep 0.2
    done
    fail "no 1024 x 768 window named Gorvald within ${1:-60} s"
}

focus_game() { xdotool windowfocus --sync "$WID"; }

# A key held long enough for several frames to see it (a bare tap can fall
# between two frames and go unseen, as it would for a player).
press() {
    xdotool keydown "$1"
    sleep "${2:-0.2}"
    xdotool keyup "$1"
}

# Holds key $1 down until the screen the check "$3 ..." looks for shows on
# screenshot $2 (a step at a time, see wait_stepped), then lets it go: the
# screens read keys at their frames, and a press of a fixed length can fall
# between two frames of a busy machine.
press_until() {
    local key=$1
    shift
    xdotool keydown "$key"
    wait_stepped 30 "$@"
    xdotool keyup "$key"
}

shot() { import -window "$WID" "$OUT/$1.png"; }

# How many pixels of exactly rgb($6,$7,$8) the region $2 x $3 (size) at $4,$5
# of picture $1 holds.
count_colour() {
    convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -fill black +opaque "rgb($6,$7,$8)" \
        -fill white -opaque "rgb($6,$7,$8)" -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

# How many pixels of the region (same arguments as count_colour up to $5) are
# not black.
count_lit() {
    convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -fill white +opaque black \
        -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

# The horizontal centre of everything of colour rgb($2,$3,$4) in picture $1,
# or nothing when there is none.
centre_x_of_colour() {
    local box
    box=$(convert "$1" -fill black +opaque "rgb($2,$3,$4)" -format '%@' info:)
    case "$box" in
    0x0* | "") ;;
    *) echo "$box" | awk -F'[x+]' '{print $3 + $1 / 2}' ;;
    esac
}

# The horizontal and vertical centre ("x y") of everything of colour
# rgb($2,$3,$4) in picture $1, or nothing when there is none.
centre_of_colour() {
    local box
    box=$(convert "$1" -fill black +opaque "rgb($2,$3,$4)" -format '%@' info: 2>/dev/null)
    case "$box" in
    0x0* | "") ;;
    *) echo "$box" | awk -F'[x+]' '{print $3 + $1 / 2, $4 + $2 / 2}' ;;
    esac
}

# Holds key $1 down until the check "$3 ..." passes on screenshot $2 (up to
# 15 s), then lets it go and waits until the player stands still: as long as
# the frames need, however slowly they come. PLAYER_AT is then "x y" of the
# player standing.
hold_until() {
    local key=$1 name=$2
    shift 2
    xdotool keydown "$key"
    wait_until 15 "$name" "$@"
    xdotool keyup "$key"
    LAST_PLAYER_AT=
    wait_until 10 "$name-still" player_still
    PLAYER_AT=$LAST_PLAYER_AT
}

# True when the player is drawn where the previous call saw it.
player_still() {
    local at
    at=$(centre_of_colour "$1" $PLAYER_FACE 2>/dev/null)
    [ -n "$at" ] || return 1
    if [ "$at" = "$LAST_PLAYER_AT" ]; then return 0; fi
    LAST_PLAYER_AT=$at
    return 1
}

# True when the player's centre lies at least $1 px right of x $2 on picture $3.
player_right_of() {
    local x
    read -r x _ < <(centre_of_colour "$3" $PLAYER_FACE 2>/dev/null)
    [ -n "$x" ] && awk -v x="$x" -v x0="$2" -v d="$1" 'BEGIN { exit !(x >= x0 + d) }'
}

# Takes screenshot $2 until the check "$3 ..." passes on it, for up to $1 s.
wait_until() {
    local limit=$1 name=$2 deadline
    shift 2
    deadline=$((SECONDS + limit))
    while :; do
        kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended ($(ended_how)) while waiting for $name"
        shot "$name"
        if "$@" "$OUT/$name.png"; then return 0; fi
        [ $SECONDS -lt $deadline ] || fail "$name not seen within $limit s"
        sleep 0.2
    done
}

# Like wait_until, for a screen that lasts only a moment (the stage intro's
# 1.7 s): the program is stopped (SIGSTOP) while each screenshot is taken and
# checked, and runs for STEP_SECONDS (0.3 unless set; the prompt's dark
# 0.19 s needs 0.05) between them, timed by the shell itself (no program to
# start while the game runs). A frame counts at most 50 ms of game time,
# however long the program stood still, so the screen cannot come and go
# between two shots, however slowly they come. (A longer step leaves the
# program more of a busy machine for the work before that screen.)
STEP_SECONDS=${STEP_SECONDS:-0.3}
exec {STEP_FD}<> <(:)
wait_stepped() {
    local limit=$1 name=$2 deadline
    shift 2
    deadline=$((SECONDS + limit))
    while :; do
        running "$GAME_PID" || fail "the program ended ($(ended_how)) while waiting for $name"
        kill -STOP "$GAME_PID"
        if shot "$name" && "$@" "$OUT/$name.png"; then
            continue_game
            return 0
        fi
        [ $SECONDS -lt $deadline ] || { continue_game; fail "$name not seen within $limit s"; }
        kill -CONT "$GAME_PID" 2>/dev/null || true
        read -r -t "$STEP_SECONDS" -u "$STEP_FD" || true
    done
}

# Holds Escape down until the program ends (up to $1 s), however slowly its
# frames come, and fails unless its status is 0.
quit_with_escape() {
    xdotool keydown Escape
    local status=0
    expect_clean_exit "$1" || status=$?
    xdotool keyup Escape 2>/dev/null || true
    return $status
}

# Waits up to $1 s for the program to end and fails unless its status is 0.
expect_clean_exit() {
    local deadline=$((SECONDS + $1)) status=0
    while kill -0 "$GAME_PID" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "the program still runs $1 s later"
        sleep 0.1
    done
    wait "$GAME_PID" || status=$?
    GAME_PID=
    if [ "$status" -eq 137 ] && [ -n "${SIGKILL_AT_END_RUNS_AGAIN:-}" ]; then
        FAIL_STATUS=$RUN_AGAIN_STATUS fail "the program's process was killed (SIGKILL) as it ended"
    fi
    [ "$status" -eq 0 ] || fail "exit status $status, not 0"
}

# Colours of the main window's screens as they appear on screen (red, green,
# blue), and checks of a screenshot for each screen.
TITLE_RED="255 90 70"      # "GORVALD"
PROMPT_WHITE="255 255 255" # "PRESS ENTER OR SPACE", which blinks
INTRO_BLUE="110 235 255"   # "HOW HIGH CAN YOU GET"
GIRDER_RED="255 85 95"     # the core of every 25 M girder
PLAYER_FACE="255 200 150"
GAME_OVER_RED="255 85 85"  # "GAME OVER"; the player's body has it too
HIGH_BLUE="150 200 250"    # "HIGH 12000" of the status line, on every screen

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
        [ -n "$(centre_x_of_colour "$1" $PLAYER_FACE 2>/dev/null)" ]
}
game_over_shown() {
    [ "$(count_colour "$1" 500 80 262 295 $GAME_OVER_RED)" -gt 1000 ] &&
        [ "$(count_colour "$1" 1024 700 0 90 $GIRDER_RED)" -eq 0 ]
}
status_line_shown() { [ "$(count_colour "$1" 400 40 312 10 $HIGH_BLUE)" -gt 100 ]; }

# Where the game puts its 1024 x 768 picture in a client area of $1 x $2:
# "left top width height scale".
letterbox() {
    awk -v w="$1" -v h="$2" 'BEGIN {
        s = w / 1024 < h / 768 ? w / 1024 : h / 768
        printf "%d %d %d %d %f\n", (w - 1024 * s) / 2, (h - 768 * s) / 2, 1024 * s, 768 * s, s }'
}

# How many pixels of colour "$7 $8 $9" picture $1 holds in the picture's
# region $2 x $3 at $4,$5 (in the game's 1024 x 768 coordinates), scaled by
# the letterbox "$6" of the screenshot's own size.
count_scaled() {
    local picture=$1 rw=$2 rh=$3 rx=$4 ry=$5 left top _w _h s
    read -r left top _w _h s <<<"$6"
    shift 6
    count_colour "$picture" \
        "$(awk -v v="$rw" -v s="$s" 'BEGIN { printf "%d", v * s }')" \
        "$(awk -v v="$rh" -v s="$s" 'BEGIN { printf "%d", v * s }')" \
        "$(awk -v v="$rx" -v s="$s" -v o="$left" 'BEGIN { printf "%d", o + v * s }')" \
        "$(awk -v v="$ry" -v s="$s" -v o="$top" 'BEGIN { printf "%d", o + v * s }')" "$@"
}

# True when picture $3, a client area of $1 x $2, shows the title screen
# letterboxed to that size: the title and the status line where the scaled
# picture puts them, and black bars (a pixel short of the picture's edges,
# which round either way).
title_letterboxed() {
    local w=$1 h=$2 picture=$3 box left top pw ph
    [ "$(identify -format '%wx%h' "$picture")" = "${w}x$h" ] || return 1
    box=$(letterbox "$w" "$h")
    read -r left top pw ph _ <<<"$box"
    [ "$(count_scaled "$picture" 300 70 362 205 "$box" $TITLE_RED)" -gt 150 ] || return 1
    [ "$(count_scaled "$picture" 400 40 312 10 "$box" $HIGH_BLUE)" -gt 50 ] || return 1
    if [ "$left" -ge 2 ]; then
        [ "$(count_lit "$picture" $((left - 1)) "$h" 0 0)" -eq 0 ] || return 1
        [ "$(count_lit "$picture" $((w - left - pw - 1)) "$h" $((left + pw + 1)) 0)" -eq 0 ] || return 1
    fi
    if [ "$top" -ge 2 ]; then
        [ "$(count_lit "$picture" "$w" $((top - 1)) 0 0)" -eq 0 ] || return 1
        [ "$(count_lit "$picture" "$w" $((h - top - ph - 1)) 0 $((top + ph + 1)))" -eq 0 ] || return 1
    fi
}

# The splash: the program's visible 960 x 540 window (or of the size $2), into
# WID, waiting up to $1 seconds. It lasts three seconds from the program's
# start, which a busy machine can spend between two looks at the windows: so
# the X server's own reports of new windows are waited for, and the program is
# stopped (SIGSTOP) as soon as the splash shows drawn. It is continued by
# continue_game (or by stop_game at the end).
wait_splash_window() {
    WID=$(python3 "$(dirname "${BASH_SOURCE[0]}")/xwait.py" "$GAME_PID" "${2:-960x540}" 20000 "$1") ||
        fail "no ${2:-960x540} splash drawn within $1 s"
}
continue_game() { kill -CONT "$GAME_PID" 2>/dev/null || true; }

# The splash's picture above (a scene of many lit pixels) and its title line
# in cyan in the box near the bottom, centred.
SPLASH_CYAN="90 245 255" # "GORVALD  -  v0.1.5"
splash_shown() {
    local centre
    [ "$(count_lit "$1" 960 480 0 0)" -gt 20000 ] || return 1
    [ "$(count_colour "$1" 920 36 20 489 $SPLASH_CYAN)" -gt 50 ] || return 1
    centre=$(centre_x_of_colour "$1" $SPLASH_CYAN 2>/dev/null)
    awk -v c="$centre" 'BEGIN { exit !(c > 476 && c < 484) }'
}

# Lines the program may print on stderr that are not ours to fix; nothing
# else may appear there. One extended regular expression per line.
KNOWN_STDERR_NOISE=(
    # SDL announces its disk audio driver, which the sound checks use.
    '^CRITICAL: +You are using the SDL disk i/o audio driver!$'
    '^CRITICAL: +Writing to file \[.*\]\.$'
)

# Fails when the program's stderr (see start_game_logged) holds anything but
# known noise.
expect_quiet_stderr() {
    local pattern unknown
    unknown=$(cat "$GAME_LOG")
    for pattern in "${KNOWN_STDERR_NOISE[@]}"; do
        unknown=$(grep -Ev -- "$pattern" <<<"$unknown" || true)
    done
    [ -z "$unknown" ] || fail "the program wrote to stderr: $(head -n 1 <<<"$unknown")"
}

# Sound through SDL's disk driver into $AUDIO_RAW: raw signed 16-bit mono
# samples at 22050 per second, written at the pace they play. So the file's
# size when something happens marks where its sound begins.
SAMPLE_BYTES_PER_SECOND=44100
capture_audio() {
    AUDIO_RAW=$OUT/audio.raw
    rm -f "$AUDIO_RAW"
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$AUDIO_RAW
}

# Bytes of sound written so far, a whole number of samples.
audio_bytes() {
    local size
    size=$(stat -c %s "$AUDIO_RAW" 2>/dev/null || echo 0)
    echo $((size / 2 * 2))
}

# Waits until at least $1 bytes of sound are written (up to 5 s).
wait_audio_bytes() {
    local deadline=$((SECONDS + 5))
    until [ "$(audio_bytes)" -ge "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the sound stopped at byte $(audio_bytes)"
        sleep 0.05
    done
}

# The raw sound from byte $1 (0 if before the start) up to byte $2.
audio_between() {
    local from=$(($1 < 0 ? 0 : $1))
    dd if="$AUDIO_RAW" iflag=skip_bytes,count_bytes bs=64K skip=$from count=$(($2 - from)) status=none
}

# True when every sample from byte $1 up to byte $2 is exactly 0. Waits for
# the capture to reach byte $2 first, and an empty range fails: no sound at
# all is not silence.
audio_silent() {
    [ "$2" -gt "$1" ] || fail "no sound to check for silence (bytes $1 to $2)"
    wait_audio_bytes "$2"
    [ "$(audio_between "$1" "$2" | tr -d '\000' | wc -c)" -eq 0 ]
}

# The byte where the first sample of at least $3 of full scale (either sign)
# lies between byte $1 and byte $2, or nothing when there is none. Waits for
# the capture to reach byte $2 first. (It reads to the end: a reader that
# stopped early would break the pipe.)
loud_from() {
    local from=$(($1 < 0 ? 0 : $1))
    wait_audio_bytes "$2"
    audio_between "$from" "$2" | od -An -v -td2 -w2 |
        awk -v from="$from" -v level="$3" '
            { v = $1 < 0 ? -$1 : $1 }
            !found && v >= level * 32768 { print from + 2 * (NR - 1); found = 1 }'
}

# Saves the sound from byte $2 up to byte $3 as $OUT/$1.wav, to be listened
# to, and prints "peak frequency" of its burst: the peak in full scale (1.0
# for 32768) and sox's rough frequency in Hz from zero crossings, both of the
# $4 s from the first sample above $5 (1 % unless given) of full scale on.
# Waits for the capture to reach byte $3 first.
audio_burst() {
    wait_audio_bytes "$3"
    audio_between "$2" "$3" >"$OUT/$1.raw"
    sox -t raw -r 22050 -e signed-integer -b 16 -c 1 -L "$OUT/$1.raw" "$OUT/$1.wav"
    rm "$OUT/$1.raw"
    sox "$OUT/$1.wav" -n silence 1 1 "${5:-1%}" trim 0 "$4" stat 2>&1 |
        awk -F: '/^Maximum amplitude/ {max = $2} /^Minimum amplitude/ {min = -$2}
                 /^Rough +frequency/ {freq = $2}
                 END {printf "%.3f %d\n", (max > min ? max : min), freq}'
}

# The colour histogram of picture $1, one line per colour as ImageMagick
# prints it ("  70: (255,90,90) #FF5A5A srgb(255,90,90)"): several colours
# counted in one pass.
colour_histogram() { convert "$1" -format %c histogram:info:; }

# How many pixels of exactly rgb($2,$3,$4) histogram $1 holds.
histogram_count() {
    awk -v c="($2,$3,$4)" '{gsub(/ /, "")} index($0, ":" c "#") {sub(/:.*/, ""); n = $0} END {print n + 0}' <<<"$1"
}
