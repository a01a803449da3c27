# Starts a window manager (openbox) in the current X display and returns once
# it manages windows; WM_PID is its process, for the caller's exit trap.
# openbox names itself on the root window before it is ready, and a window
# mapped in between is never mapped (SDL then waits for it for ever): so this
# waits for the command openbox runs once it has started.
start_window_manager() {
    local ready
    ready=$(mktemp -d)/ready
    openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
    WM_PID=$!
    local deadline=$((SECONDS + 20))
    until [ -e "$ready" ]; do
        if [ $SECONDS -ge $deadline ] || ! kill -0 "$WM_PID" 2>/dev/null; then
            echo "FAIL: openbox did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    rm -r "$(dirname "$ready")"
}
