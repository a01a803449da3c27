#!/usr/bin/env bash
# A hostile environment: no display at all, signals while the splash is up,
# a window stretched to the X server's limit, a flood of key events,
# another client grabbing the keyboard and too little memory. None of it may
# crash or hang the program, leave it running unseen, or let keys it was not
# given drive it.
. "$(dirname "$0")/lib.sh"

# 1. No display the game can use: one line on stderr (the game's own, saying
#    what it found, with nothing of the libraries' before it) and status 1,
#    soon, not a game running where nobody sees it, nor a crash or a hang:
#    none named; one with no server behind it; a Wayland socket that is an
#    X server's, or takes the connection and says nothing; XDG_RUNTIME_DIR
#    unset, where libwayland has its own words for that; too few file
#    descriptors for the display that is there; and stderr a pipe whose
#    reader has gone, where writing the line must not end the program by
#    SIGPIPE. "CASE|LINE|ENVIRONMENT...": the line a regular expression
#    (none where nobody can read it).
X_SOCKET=/tmp/.X11-unix/X${DISPLAY#:}
SOCKETS=$(mktemp -d) # short enough a path for a socket's name
python3 -c '
import os, socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(4)
print("listening", flush=True)
time.sleep(600)
' "$SOCKETS/silent" >"$OUT/silent.out" &
SILENT_PID=$!
trap 'kill $SILENT_PID 2>/dev/null || true; rm -rf "$SOCKETS"; stop_game' EXIT
until grep -qs listening "$OUT/silent.out"; do
    kill -0 $SILENT_PID 2>/dev/null || fail "no silent socket"
    sleep 0.1
done
no_display_cases=(
    "no DISPLAY|no display \\(DISPLAY is unset\\)$|-u DISPLAY -u WAYLAND_DISPLAY"
    "no server|no X server at DISPLAY :97|DISPLAY=:97 -u WAYLAND_DISPLAY"
    "X socket as Wayland|WAYLAND_DISPLAY $X_SOCKET is no Wayland compositor|-u DISPLAY WAYLAND_DISPLAY=$X_SOCKET"
    "X socket, Wayland asked|WAYLAND_DISPLAY $X_SOCKET is no Wayland compositor|-u DISPLAY WAYLAND_DISPLAY=$X_SOCKET SDL_VIDEODRIVER=wayland"
    "silent socket|WAYLAND_DISPLAY $SOCKETS/silent did not answer|-u DISPLAY WAYLAND_DISPLAY=$SOCKETS/silent"
    "no XDG_RUNTIME_DIR|no display \\(DISPLAY is unset\\)$|-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR"
    "ulimit -n 4|out of file descriptors \\(ulimit -n is 4;|ULIMIT_N=4"
    "stderr closed||-u DISPLAY -u WAYLAND_DISPLAY READER_GONE=1"
)
for case in "${no_display_cases[@]}"; do
    IFS='|' read -r name line environment <<<"$case"
    log=$OUT/no-display.log
    # shellcheck disable=SC2086 # the environment is a list of words
    status=$(python3 - "$GORVALD" "$log" $environment <<'PY'
import os, resource, subprocess, sys
program, log, *words = sys.argv[1:]
env = {k: v for k, v in os.environ.items() if k != "SDL_VIDEODRIVER"}
limit = None
reader_gone = False
while words:
    word = words.pop(0)
    if word == "-u":
        env.pop(words.pop(0), None)
    elif word.startswith("ULIMIT_N="):
        limit = int(word.split("=")[1])
    elif word == "READER_GONE=1":
        reader_gone = True
    else:
        name, value = word.split("=", 1)
        env[name] = value
def limited():
    if limit is not None:
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
with open(log, "wb") as out:
    if reader_gone:
        r, w = os.pipe()
        os.close(r)
        stderr = w
    else:
        stderr = out
    try:
        p = subprocess.run([program], stderr=stderr, stdout=subprocess.DEVNULL, env=env,
                           preexec_fn=limited, timeout=30)
        status = p.returncode
    except subprocess.TimeoutExpired:
        status = "still running after 30 s"
    if reader_gone:
        os.close(w)
# A signal shows as the shell has it: 128 + its number.
print(128 - status if isinstance(status, int) and status < 0 else status)
PY
)
    [ "$status" = 1 ] || fail "$name: the status is $status, not 1: $(head -c 300 "$log")"
    [ -n "$line" ] || { echo "$name: status 1"; continue; } # its line went nowhere
    [ "$(wc -l <"$log")" -eq 1 ] && grep -Eq "^gorvald: cannot open a window: .*$line" "$log" ||
        fail "$name: stderr is not the one line saying so: $(head -c 400 "$log")"
    echo "$name: status 1, $(cat "$log")"
done
kill $SILENT_PID
rm -rf "$SOCKETS"
trap stop_game EXIT

# 1b. A Wayland socket that is no compositor, with an X server there too, and
#     Wayland asked for: the game plays in an X window.
start_game_logged WAYLAND_DISPLAY="$X_SOCKET" SDL_VIDEODRIVER=wayland
wait_main_window 60
focus_game
wait_until 30 x11-for-wayland title_shown
quit_with_escape 10
expect_quiet_stderr
echo "Wayland asked for on an X server's socket: the game played on X11"

# Whether a window of the game's own 1024 x 768 main window ever showed.
main_window_seen() {
    local wid
    for wid in $(xdotool search --name '^Gorvald$' 2>/dev/null || true); do
        [ "$(window_geometry "$wid")" != 1024x768 ] || return 0
    done
    return 1
}

# 2. SIGTERM or SIGINT (Ctrl+C) while the splash is up ends the program with
#    status 0; no main window follows.
# A background job of a script ignores SIGINT from its start, so the program
# gets it restored, as a terminal's foreground program has it.
for signal in TERM INT; do
    env --default-signal=INT "$GORVALD" &
    GAME_PID=$!
    wait_splash_window 30
    kill -s "$signal" "$GAME_PID"
    expect_clean_exit 5
    ! main_window_seen || fail "a main window opened after SIG$signal during the splash"
    echo "SIG$signal during the splash: status 0, no game"
done

# 3. The main window stretched to 32767 x 32767, the most X allows: the game
#    lives on (in a window no larger than it can show) and still ends on
#    Escape.
# Presented through the window surface, as where no graphics card draws: an
# OpenGL present asks the server for the window's size itself, and so can
# meet the new size before the program has heard of it.
start_game_logged SDL_FRAMEBUFFER_ACCELERATION=0 SDL_RENDER_DRIVER=software
wait_main_window 60
focus_game
xdotool windowmove "$WID" 0 0 windowsize "$WID" 32767 32767
# It comes back within 8192 x 8192.
within_bounds() {
    local geometry
    geometry=$(window_geometry "$WID")
    [ -n "$geometry" ] && awk -v g="$geometry" 'BEGIN { split(g, s, "x"); exit !(s[1] <= 8192 && s[2] <= 8192) }'
}
deadline=$((SECONDS + 10))
until within_bounds; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended after the resize to 32767 x 32767"
    [ $SECONDS -lt $deadline ] || fail "the window is still larger than 8192 x 8192 after 10 s"
    sleep 0.2
done
wait_until 10 back-in-bounds status_line_shown
geometry=$(window_geometry "$WID")
echo "after the resize to 32767 x 32767 the window is $geometry"
# Back to a size whose frames come quickly, so that a short press is seen.
xdotool windowsize "$WID" 1024 768
focus_game
wait_until 10 back status_line_shown
quit_with_escape 10
# 4. A flood of key events (XTest, 100 000 and more a second, for 20 s), with
#    the program stopped for a second in it: the frames go on while it lasts
#    (the title screen's prompt keeps blinking), the memory stays put (the
#    X library's queue and SDL's are bounded, a few MB and at most 18 MB;
#    what the backlog took in passing is given back), and
#    Escape pressed after it ends the program within 2 s.
start_game
wait_main_window 60
focus_game
wait_until 30 flood-title title_shown
rss_before=$(awk '/VmRSS/ {print $2}' /proc/"$GAME_PID"/status)
python3 "$(dirname "$0")/xflood.py" 20 x &
flood=$!
# A second's stall of the program (a busy machine) piles the flood up at the
# X server; it then arrives all at once, while the program reads its events.
kill -STOP "$GAME_PID"
sleep 1
kill -CONT "$GAME_PID"
prompt_lit() { [ "$(count_colour "$1" 440 45 292 422 $PROMPT_WHITE)" -gt 100 ]; }
prompt_dark() { [ "$(count_colour "$1" 440 45 292 422 $PROMPT_WHITE)" -eq 0 ]; }
# Each screenshot of a busy machine takes a while: the blink is seen within
# the flood's 20 s, however slowly.
wait_until 9 flood-lit prompt_lit
wait_until 9 flood-dark prompt_dark
kill -0 "$flood" 2>/dev/null || fail "the flood ended before the frames were seen to go on"
wait "$flood"
# What the backlog took in passing goes back within a moment of its end.
rss_after_flood() { rss_after=$(awk '/VmRSS/ {print $2}' /proc/"$GAME_PID"/status); }
rss_after_flood
deadline=$((SECONDS + 5))
while [ "$rss_after" -ge $((rss_before + 32768)) ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.2
    rss_after_flood
done
echo "resident memory before the flood ${rss_before} KB, after it ${rss_after} KB"
[ "$rss_after" -lt $((rss_before + 32768)) ] || fail "the flood grew the memory to ${rss_after} KB"
escape_at=$SECONDS
xdotool keydown Escape
expect_clean_exit 2
xdotool keyup Escape
echo "Escape after the flood: ended within $((SECONDS - escape_at)) s"

# 5. Another client grabs the keyboard (a screen locker, an open menu) while
#    the game plays: Right and Escape typed then are that client's, and the
#    game reads neither, as without the focus, while it plays on. Once the
#    grab ends the keys drive the game again.
start_game
wait_main_window 60
focus_game
wait_until 30 grab-title title_shown
press Return
wait_until 10 grab-intro intro_shown
wait_until 15 grab-play play_shown
# Emptied here, not by the background job's redirection, which may come
# after the wait below has read an earlier run's word.
: >"$OUT/xgrab.out"
python3 "$(dirname "$0")/xgrab.py" 120 >>"$OUT/xgrab.out" &
grabber=$!
deadline=$((SECONDS + 10))
until grep -qs '^grabbed$' "$OUT/xgrab.out"; do
    kill -0 "$grabber" 2>/dev/null || fail "the grabber ended: $(cat "$OUT/xgrab.out")"
    [ $SECONDS -lt $deadline ] || fail "the keyboard was not grabbed within 10 s"
    sleep 0.1
done
xdotool keydown Right keydown Escape
shot grab-held
read -r held_x _ < <(centre_of_colour "$OUT/grab-held.png" $PLAYER_FACE)
# The bonus counts down 100 every 2.2 s of play: two changes of it are a
# whole step of play with both keys held.
bonus_of() { convert "$1" -crop 178x38+808+46 +repage rgb:- | md5sum; }
bonus_before=$(bonus_of "$OUT/grab-held.png")
bonus_changed() { [ "$(bonus_of "$1")" != "$bonus_before" ]; }
wait_until 15 grab-ticked bonus_changed
bonus_before=$(bonus_of "$OUT/grab-ticked.png")
wait_until 15 grab-ticked-again bonus_changed
xdotool keyup Right keyup Escape
read -r after_x _ < <(centre_of_colour "$OUT/grab-ticked-again.png" $PLAYER_FACE)
[ "$after_x" = "$held_x" ] ||
    fail "Right walked the player from x $held_x to x $after_x while another client held the keyboard"
echo "while another client held the keyboard: the player stayed at x $held_x, Escape did nothing"
kill "$grabber"
wait "$grabber" || true
hold_until Right grab-walked player_right_of 40 "$held_x"
echo "after the grab Right walked the player to x ${PLAYER_AT% *}"
quit_with_escape 10

# 6. Less memory than the game needs (ulimit -v of 30 MB): one line on stderr
#    and status 1, not an abort. Below what the system's libraries need, the
#    dynamic loader refuses to start the program before any of ours runs (on
#    Debian 12 below 28 MB): the limit then goes up a megabyte at a time.
for kb in $(seq 30000 1000 60000); do
    status=0
    (ulimit -v "$kb" && exec timeout 30 "$GORVALD") 2>"$OUT/ulimit.log" || status=$?
    [ "$status" -eq 127 ] && grep -q 'error while loading shared libraries' "$OUT/ulimit.log" ||
        break
done
[ "$status" -eq 1 ] || fail "with ulimit -v $kb the status is $status, not 1: $(head -c 300 "$OUT/ulimit.log")"
[ "$(wc -l <"$OUT/ulimit.log")" -eq 1 ] && grep -q '^gorvald: out of memory' "$OUT/ulimit.log" ||
    fail "with ulimit -v $kb stderr is not one out-of-memory line: $(head -c 300 "$OUT/ulimit.log")"
echo "ulimit -v $kb: status 1, $(cat "$OUT/ulimit.log")"
echo "PASS"
