#!/usr/bin/env bash
# Runs "$@" beside a window manager (openbox, as it comes: it animates
# minimising and restoring) in the current X display, once the manager has
# taken the screen; ends the manager afterwards.
set -euo pipefail
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'kill $manager 2>/dev/null || true; wait $manager 2>/dev/null || true' EXIT
deadline=$((SECONDS + 20))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ $SECONDS -lt $deadline ] || { echo "FAIL: openbox did not start" >&2; exit 1; }
    sleep 0.1
done
"$@"
