#!/usr/bin/env bash
# The installer's uninstaller while the installed game runs: it removes
# nothing, and says so. Silently (/S, waited for with _?=) it fails with
# status 2; with its window it asks the player to close the game (Cancel
# keeps everything). Once the game has ended it removes everything, the
# uninstall entry too.
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/wine.sh"

# The installer, made from the build the program came from.
build=$(dirname "$EXE")
cpack --config "$build/CPackConfig.cmake" -G NSIS -B "$OUT/package" >"$OUT/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 5 "$OUT/cpack.log")"
installer=$(ls "$OUT"/package/gorvald-*-win64.exe)
"$WINE64" "$installer" /S 2>/dev/null || fail "the installer failed"
installed=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs/Gorvald)
[ -f "$installed/gorvald.exe" ] || fail "nothing installed in $installed"
native="Z:${installed//\//\\}"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Gorvald'
files=(gorvald.exe README.txt LICENSE.txt Uninstall.exe)

everything_there() {
    local file
    for file in "${files[@]}"; do
        [ -f "$installed/$file" ] || fail "$1: the uninstaller removed $file"
    done
    "$WINE64" reg query "$key" >/dev/null 2>&1 || fail "$1: the uninstall entry is gone"
}

printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$WINE64" "$installed/gorvald.exe" >"$GORVALD"
start_game_logged
wait_main_window 60

status=0
"$WINE64" "$installed/Uninstall.exe" /S "_?=$native" 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "the silent uninstaller ended with status $status while the game ran, not 2"
everything_there "silent, the game running"
echo "silent uninstall while the game runs: status 2, nothing removed"

# With its window: the question, and Cancel.
"$WINE64" "$installed/Uninstall.exe" "_?=$native" 2>/dev/null &
uninstaller=$!
deadline=$((SECONDS + 30))
until question=$(xdotool search --onlyvisible --name '^Gorvald Uninstall' 2>/dev/null | head -n 1) &&
    [ -n "$question" ]; do
    kill -0 "$uninstaller" 2>/dev/null || fail "the uninstaller ended without asking to close the game"
    [ $SECONDS -lt $deadline ] || fail "no question from the uninstaller within 30 s"
    sleep 0.2
done
import -window "$question" "$OUT/question.png"
xdotool windowfocus --sync "$question" key Escape
status=0
wait "$uninstaller" || status=$?
[ "$status" -ne 0 ] || fail "the uninstaller went on after Cancel"
everything_there "Cancel"
echo "uninstall with its window while the game runs: asked to close the game; Cancel removed nothing"

focus_game
quit_with_escape 15
"$WINE64" "$installed/Uninstall.exe" /S "_?=$native" 2>/dev/null ||
    fail "the uninstaller failed once the game had ended"
for file in gorvald.exe README.txt LICENSE.txt; do
    [ ! -e "$installed/$file" ] || fail "the uninstaller left $file"
done
! "$WINE64" reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left its entry"
echo "once the game has ended: everything removed"
echo "PASS"
