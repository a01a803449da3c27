#!/usr/bin/env bash
# Runs "$@" beside a window manager (openbox, as it comes: it animates
# minimising and restoring) in the current X display, once the manager has
# started; ends the manager afterwards.
set -euo pipefail
source "$(dirname "$0")/window_manager.sh"
trap 'kill ${WM_PID:-} 2>/dev/null || true; wait ${WM_PID:-} 2>/dev/null || true' EXIT
start_window_manager
"$@"
