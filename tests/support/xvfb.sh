# Starts an Xvfb server of the caller's own; sourced by the end-to-end scripts.
#   start_own_xvfb PREFERRED_NUMBER SCREEN LOG [SERVER_ARGUMENT...]
# SCREEN is WIDTHxHEIGHTxDEPTH; the arguments after LOG go to the server. Takes display :PREFERRED_NUMBER when it is free
# and otherwise lets the server pick a free number, so tests running at the
# same time (or a desktop on that number) never share a server. On success
# sets DISPLAY and xvfb_pid and returns 0 once the server answers.
start_own_xvfb() {
    _xvfb_ready=$(mktemp)
    _xvfb_number=$1 _xvfb_screen=$2 _xvfb_log=$3
    shift 3
    for _xvfb_display in ":$_xvfb_number" ""; do
        Xvfb $_xvfb_display -displayfd 3 -screen 0 "$_xvfb_screen" -nolisten tcp -noreset "$@" 3>"$_xvfb_ready" \
            >>"$_xvfb_log" 2>&1 &
        xvfb_pid=$!
        _xvfb_tries=0
        while [ "$_xvfb_tries" -lt 200 ] && kill -0 "$xvfb_pid" 2>/dev/null && [ ! -s "$_xvfb_ready" ]; do
            _xvfb_tries=$((_xvfb_tries + 1))
            sleep 0.05
        done
        if [ -s "$_xvfb_ready" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
            DISPLAY=":$(head -n 1 "$_xvfb_ready")"
            export DISPLAY
            rm -f "$_xvfb_ready"
            return 0
        fi
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    done
    rm -f "$_xvfb_ready"
    return 1
}
