# Sourced by the benchmark scripts. game_window TRIES prints the id of the
# game's main window (named Gorvald, 1024 x 768; the splash comes first)
# once it is shown, looking every 0.2 s up to TRIES times; nothing if it
# never is.
game_window() {
    local candidate
    for _ in $(seq "$1"); do
        for candidate in $(xdotool search --onlyvisible --name '^Gorvald$' 2>/dev/null || true); do
            if [[ $(xdotool getwindowgeometry "$candidate" | awk '/Geometry:/ {print $2}') == 1024x768 ]]; then
                echo "$candidate"
                return
            fi
        done
        sleep 0.2
    done
}
