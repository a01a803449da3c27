# Shared by the tests of the Windows program under Wine: sourced after
# ../lib.sh, with gorvald.exe as the program. The program starts through
# Wine's 64-bit loader in a Wine prefix of its own (made on first use, or
# WINEPREFIX when set), and its sound goes through ALSA into a file.
EXE=$GORVALD
WINE64=${GORVALD_WINE64:-/usr/lib/wine/wine64}
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || command -v wine || true)
[ -n "$WINE64" ] || fail "no Wine loader (wine64) found"
export WINEPREFIX=${WINEPREFIX:-$(dirname "$OUT")/wineprefix}
export WINEDEBUG=-all
# Wine's server sends SIGKILL to a program's Unix process that is still there
# a while after the program has ended as Windows counts it; on a busy machine
# it sometimes is. Status 137 at the end is then Wine's, not the program's,
# and the test runs once more.
SIGKILL_AT_END_RUNS_AGAIN=1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$WINE64" wineboot -i >/dev/null 2>&1 || fail "no Wine prefix could be made in $WINEPREFIX"
fi

# The Wine server stays up a while after the program, tied to this test's X
# server: it goes with the test, so the next test's display meets a fresh one.
WINESERVER=$(dirname "$WINE64")/wineserver
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || echo true)
end_wine() {
    stop_game
    "$WINESERVER" -k 2>/dev/null || true
}
trap end_wine EXIT

# The loader replaces this shell, so GAME_PID is the program's own.
GORVALD=$OUT/gorvald-under-wine
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$WINE64" "$EXE" >"$GORVALD"
chmod +x "$GORVALD"

# Sound: ALSA's file plugin as the default device writes what waveOut plays
# into $AUDIO_RAW (raw signed 16-bit mono at 22050 per second). Its null slave
# takes samples as fast as Wine hands them over, so file positions mark the
# order of sounds, not their time.
capture_wine_audio() {
    AUDIO_RAW=$OUT/audio.raw
    rm -f "$AUDIO_RAW"
    mkdir -p "$OUT/home"
    printf 'pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n' \
        "$AUDIO_RAW" >"$OUT/home/.asoundrc"
    export HOME=$OUT/home
}

# No sound device at all: an ALSA configuration that names none.
no_wine_audio() {
    : >"$OUT/no-devices.conf"
    export ALSA_CONFIG_PATH=$OUT/no-devices.conf
}
