# Sourced by the scripts that start virtual X displays. The server picks a free display number
# itself and writes it to a file.

# start_xvfb <file>: starts a server that writes its display number to <file>; sets xvfb_pid.
start_xvfb() {
    exec 3>"$1"
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    exec 3>&-
}

# xvfb_display <file> <pid>: prints the display number once the server has written it; fails
# when the server ends first or writes nothing within five seconds.
xvfb_display() {
    local number
    for _ in $(seq 1 250); do
        [ -s "$1" ] && break
        kill -0 "$2" 2>/dev/null || return 1
        sleep 0.02
    done
    number="$(tr -d '[:space:]' <"$1")"
    [ -n "$number" ] || return 1
    printf '%s' "$number"
}
