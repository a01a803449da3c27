#!/usr/bin/env bash
# The Wine session one test run of the Windows build shares: a fresh Wine
# prefix (about 5 to 15 s to make), one virtual X server for every program's
# windows, and a home whose ALSA configuration makes the default sound device
# one that plays into nothing, so waveOut opens and the sound stream really
# runs, as SDL's dummy driver lets it on Linux. One wineserver serves every
# program of the run, and it keeps to one display: that is why the programs
# share one X server rather than bringing their own.
#
#   wine-session.sh start DIR WINE          make the session in DIR
#   wine-session.sh run DIR COMMAND...      COMMAND inside it
#   wine-session.sh stop DIR WINESERVER     end it
set -euo pipefail
action=$1
dir=$2
shift 2

enter() {
    export WINEPREFIX=$dir/wineprefix HOME=$dir/home WINEDEBUG=-all
    # No dialogs offering Mono or Gecko: no test needs them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    DISPLAY=:$(cat "$dir/display")
    export DISPLAY
}

case "$action" in
start)
    wine=$1
    rm -rf "$dir"
    mkdir -p "$dir/home"
    printf 'pcm.!default {\n  type null\n}\n' >"$dir/home/.asoundrc"
    # -displayfd: the server writes the display number it took once it
    # accepts clients, so no number is guessed and none collides.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display.fd" \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 200); do
        [ -s "$dir/display.fd" ] && break
        sleep 0.05
    done
    if [ ! -s "$dir/display.fd" ]; then
        echo "wine session: the virtual X server did not start: $(cat "$dir/xvfb.log")" >&2
        exit 1
    fi
    tr -d '\n' <"$dir/display.fd" >"$dir/display"
    enter
    if ! "$wine" wineboot --init >"$dir/wineboot.log" 2>&1 || [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
        echo "wine session: wineboot failed: $(cat "$dir/wineboot.log")" >&2
        exit 1
    fi
    echo "wine session: prefix $WINEPREFIX, display $DISPLAY"
    ;;
run)
    enter
    exec "$@"
    ;;
stop)
    wineserver=$1
    if [ -f "$dir/display" ]; then
        enter
        "$wineserver" --kill 2>/dev/null || true
    fi
    if [ -f "$dir/xvfb.pid" ]; then
        kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -f "$dir/xvfb.pid"
    fi
    ;;
*)
    echo "usage: wine-session.sh start|run|stop DIR ..." >&2
    exit 2
    ;;
esac
