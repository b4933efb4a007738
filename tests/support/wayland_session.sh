# Headless Wayland sessions for the end-to-end tests, each with Xwayland.
# Sourced by a test script, or run to try a program in one by hand:
#   wayland_session.sh KIND [COMMAND...]
# starts the session, prints its variables as export lines, runs COMMAND
# (or waits for Enter) and stops everything it started.
#
#   start_wayland_session KIND WORK
#     KIND  sway    sway with two outputs, 1920 x 1080 and 1280 x 1024 to its right
#           weston  weston with one 1280 x 1024 output
#           phoc    phoc (phosh's wlroots compositor) with two outputs, 1920 x 1080
#                   and 1280 x 1024 to its right, and a blue background
#                   (swaybg), which phoc has not of its own
#           gnome   gnome-shell with two virtual monitors, 1920 x 1080 and 1280 x 1024
#           kde     kwin_wayland with two virtual outputs of 1920 x 1080
#           cage    cage (a kiosk: xdg-shell only, every toplevel given the
#                   whole layout) with two outputs of 1280 x 720 side by side
#     WORK  the caller's scratch directory; the session keeps everything under
#           WORK/session, and nothing outside it.
#   session_scale, when the caller sets it, is every output's scale: a whole
#   number for weston, a fraction too for kde (session_outputs stay in the
#   layout's units; the outputs get that many more pixels).
#   Returns 0 once the compositor and its Xwayland answer, with these exported:
#     WAYLAND_DISPLAY, DISPLAY (its Xwayland), XDG_RUNTIME_DIR,
#     DBUS_SESSION_BUS_ADDRESS (gnome, kde), SWAYSOCK (sway), XAUTHORITY (gnome)
#   and these set:
#     session_outputs  the outputs as X geometries (WxH+X+Y), the first one first
#     session_home     the session user's HOME, which it can write
#   Returns 2 with session_skip_reason set when the compositor's packages are
#   not installed, 1 with session_failure set when it did not start.
#
#   as_session COMMAND...         runs COMMAND as the session's user, in the session
#   session_screenshot FILE       the whole desktop as a PNG (all outputs, at
#                                 their place in session_outputs)
#   session_key KEY               types one key into the focused window: a
#                                 letter or digit, space, Escape or Return.
#                                 Returns 3 where the session has no way to
#                                 inject a key (weston)
#   start_session_client OUT ERR COMMAND...
#                                 starts COMMAND as the session's user in the
#                                 background, its output in OUT and ERR;
#                                 session_client_pid is its process id
#   start_idle_saver PROGRAM      (sway) swayidle -w timeout 1 'PROGRAM /s', the
#                                 README's line with a timeout of a second (a
#                                 seat with no input device is idle at once);
#                                 idle_pid is swayidle's id, idle_saver_pid the
#                                 saver's once it started (empty after
#                                 SAVER_WAIT_SECONDS, 20 unless set, without
#                                 one); swayidle's stderr in
#                                 WORK/session/idle.err
#   install_session_saver PROGRAM [VARIABLE=VALUE...]
#                                 the saver where the session's user runs it
#                                 ($session_home/ashfly), with settings where
#                                 it reads them (trail None, two systems, red
#                                 and green, so that a swap of red and blue
#                                 shows as blue) and the variables given in
#                                 the environment of later clients
#   stop_wayland_session          stops every process of the session by its id
#
# The session runs as an unprivileged user: sway refuses root, and so do
# GNOME's and KDE's sessions' parts. As root that is nobody, through setpriv;
# otherwise the caller's own user. Every process of the session (the
# compositor, its Xwayland, what it started through double forks) carries the
# session's XDG_RUNTIME_DIR in its environment, and that is how the stop finds
# them all.

_session_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
_session_pid=""
_session_run=""

# The command line that runs a command as the session's user: _session_line.
_session_command() {
    _session_line=()
    if [ "$(id -u)" = 0 ]; then
        _session_line=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    _session_line+=(env -i HOME="$session_home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" PATH=/usr/bin:/bin)
    [ -n "${WAYLAND_DISPLAY:-}" ] && _session_line+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
    [ -n "${DISPLAY:-}" ] && _session_line+=(DISPLAY="$DISPLAY")
    [ -n "${SWAYSOCK:-}" ] && _session_line+=(SWAYSOCK="$SWAYSOCK")
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && _session_line+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
    [ -n "${XAUTHORITY:-}" ] && _session_line+=(XAUTHORITY="$XAUTHORITY")
    # shellcheck disable=SC2206
    _session_line+=(${session_extra_environment:-} "$@")
}

as_session() {
    _session_command "$@"
    "${_session_line[@]}"
}

install_session_saver() { # install_session_saver PROGRAM [VARIABLE=VALUE...]
    cp "$1" "$session_home/ashfly"
    shift
    mkdir -p "$session_home/config"
    printf '\x01\x02\xff\x00\x00\x00\xff\x00' >"$session_home/config/ashfly.ini"
    if [ "$(id -u)" = 0 ]; then
        chown -R nobody:nogroup "$session_home"
    fi
    session_extra_environment="XDG_CONFIG_HOME=$session_home/config $*"
}

# The process started is the command itself (setpriv and env exec it), so
# its id is the one to signal and wait for.
start_session_client() { # start_session_client OUT ERR COMMAND...
    local out=$1 err=$2
    shift 2
    _session_command "$@"
    "${_session_line[@]}" >"$out" 2>"$err" &
    session_client_pid=$!
}

# _session_wait SECONDS CONDITION...: polls every 0.05 s while the compositor
# runs, for SECONDS however long each poll takes (an X server that is slow to
# answer takes seconds a poll).
_session_wait() {
    local until=$((SECONDS + $1))
    shift
    while [ "$SECONDS" -lt "$until" ]; do
        "$@" && return 0
        kill -0 "$_session_pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

_session_has() {
    local program
    for program in "$@"; do
        if ! command -v "$program" >/dev/null; then
            session_skip_reason="$program is not installed"
            return 1
        fi
    done
}

_session_socket_named() {
    local socket
    socket=$(cd "$XDG_RUNTIME_DIR" && ls wayland-* 2>/dev/null | grep -v '\.lock$' | head -n 1)
    [ -n "$socket" ] && WAYLAND_DISPLAY=$socket
}

# An X server that is still starting may take a connection and not answer.
_session_x_answers() {
    [ -n "${DISPLAY:-}" ] && as_session timeout 5 xdpyinfo >/dev/null 2>&1
}

start_wayland_session() { # start_wayland_session KIND WORK
    session_kind=$1
    local dir=$2/session
    session_skip_reason=""
    session_failure=""
    mkdir -p "$dir"
    chmod 755 "$2" "$dir"
    _session_run=$dir/run
    session_home=$dir/home
    mkdir -m 700 "$_session_run" "$session_home"
    if [ "$(id -u)" = 0 ]; then
        chown nobody:nogroup "$_session_run" "$session_home"
    fi
    export XDG_RUNTIME_DIR=$_session_run
    unset WAYLAND_DISPLAY DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS XAUTHORITY
    session_extra_environment=""
    case $session_kind in
    sway) _start_sway "$dir" ;;
    weston) _start_weston "$dir" ;;
    phoc) _start_phoc "$dir" ;;
    gnome) _start_gnome_again_if_stuck "$dir" ;;
    kde) _start_kde "$dir" ;;
    cage) _start_cage "$dir" ;;
    *)
        session_failure="no session kind '$session_kind'"
        return 1
        ;;
    esac
}

_start_sway() {
    _session_has sway swaymsg grim wtype Xwayland xdpyinfo || return 2
    session_outputs="1920x1080+0+0 1280x1024+1920+0"
    # The desktop in blue, so that whatever the saver leaves uncovered shows.
    cat >"$1/sway.config" <<EOF
output HEADLESS-1 resolution 1920x1080 position 0 0 bg #0000c0 solid_color
output HEADLESS-2 resolution 1280x1024 position 1920 0 bg #0000c0 solid_color
xwayland enable
default_border none
EOF
    # No input devices: the seat is as a machine's with nothing plugged in,
    # and the keys come through the virtual keyboard wtype makes.
    _session_start_wlroots "$1" sway -c "$1/sway.config" || return 1
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1)
    export SWAYSOCK
    # sway starts its Xwayland for the first X client and sets DISPLAY for
    # the programs it starts; one of them says which display that is.
    as_session swaymsg exec "echo \$DISPLAY >$session_home/x-display" >/dev/null 2>&1
    _session_named_x_display sway "$1/compositor.log"
}

# A wlroots compositor, headless with two outputs, once its socket is there:
# _session_start_wlroots DIR COMPOSITOR ARGUMENT...
_session_start_wlroots() {
    local dir=$1
    shift
    session_extra_environment="WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=2"
    start_session_client "$dir/compositor.log" "$dir/compositor.log" "$@"
    _session_pid=$session_client_pid
    session_extra_environment=""
    if ! _session_wait 10 _session_socket_named; then
        session_failure="$1 did not start: $(tail -3 "$dir/compositor.log")"
        return 1
    fi
    export WAYLAND_DISPLAY
}

# The X display a program the compositor started wrote down, once its
# Xwayland answers: _session_named_x_display COMPOSITOR LOG
_session_named_x_display() {
    if ! _session_wait 10 test -s "$session_home/x-display"; then
        session_failure="$1 named no X display: $(tail -3 "$2")"
        return 1
    fi
    DISPLAY=$(cat "$session_home/x-display")
    export DISPLAY
    if ! _session_wait 10 _session_x_answers; then
        session_failure="$1's Xwayland does not answer"
        return 1
    fi
}

_start_phoc() {
    _session_has phoc wlr-randr swaybg grim Xwayland xdpyinfo || return 2
    session_outputs="1920x1080+0+0 1280x1024+1920+0"
    cat >"$1/phoc.ini" <<EOF
[core]
xwayland=true

[output:HEADLESS-1]
mode=1920x1080
x=0
y=0

[output:HEADLESS-2]
mode=1280x1024
x=1920
y=0
EOF
    chmod 644 "$1/phoc.ini"
    # phoc sets DISPLAY for the command it runs at its start, which names it
    # and stays for the session.
    _session_start_wlroots "$1" phoc -C "$1/phoc.ini" \
        -E "sh -c 'echo \$DISPLAY >$session_home/x-display; exec sleep infinity'" || return 1
    _session_named_x_display phoc "$1/compositor.log" || return 1
    start_session_client /dev/null "$1/background.log" swaybg -c '#0000c0'
}

_start_weston() {
    _session_has weston weston-screenshooter Xwayland xdpyinfo || return 2
    session_outputs="1280x1024+0+0"
    start_session_client "$1/compositor.log" "$1/compositor.log" weston --backend=headless-backend.so \
        --use-pixman --xwayland --width=1280 --height=1024 --scale="${session_scale:-1}" --socket=wayland-test \
        --idle-time=0 --debug
    _session_pid=$session_client_pid
    if ! _session_wait 10 grep -q 'xserver listening on display' "$1/compositor.log"; then
        session_failure="weston started no Xwayland: $(tail -3 "$1/compositor.log")"
        return 1
    fi
    export WAYLAND_DISPLAY=wayland-test
    DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$1/compositor.log" | head -n 1)
    export DISPLAY
    if ! _session_wait 10 _session_x_answers; then
        session_failure="weston's Xwayland does not answer"
        return 1
    fi
}

# cage runs one application and ends with it: here one that says which X
# display cage gave it and then waits for the session's end.
_start_cage() {
    _session_has cage grim Xwayland xdpyinfo || return 2
    session_outputs="1280x720+0+0 1280x720+1280+0"
    _session_start_wlroots "$1" cage -- sh -c "echo \$DISPLAY >$session_home/x-display; exec sleep infinity" ||
        return 1
    _session_named_x_display cage "$1/compositor.log"
}

# GNOME and KDE run inside a D-Bus session of their own, with a stand-in for
# the system bus (session_bus.sh).
_start_in_bus() { # _start_in_bus DIR COMPOSITOR...
    local dir=$1
    shift
    start_session_client "$dir/compositor.log" "$dir/compositor.log" dbus-run-session -- \
        sh "$_session_here/session_bus.sh" "$@"
    _session_pid=$session_client_pid
    if ! _session_wait 15 test -s "$XDG_RUNTIME_DIR/bus-address"; then
        session_failure="no D-Bus session: $(tail -3 "$dir/compositor.log")"
        return 1
    fi
    DBUS_SESSION_BUS_ADDRESS=$(cat "$XDG_RUNTIME_DIR/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}

# gnome-shell 43, started on a loaded machine, may never finish starting its
# Xwayland (the shell waits on a pipe for a child of its own fork that is
# stuck on a lock), where a healthy one answers at once: such a start is
# ended and made again from nothing, up to three times.
_start_gnome_again_if_stuck() { # _start_gnome_again_if_stuck DIR
    local try status
    for try in 1 2 3; do
        _start_gnome "$1"
        status=$?
        [ "$status" = 3 ] || return "$status"
        stop_wayland_session
        find "$XDG_RUNTIME_DIR" -mindepth 1 -delete
        : >"$1/compositor.log"
        unset WAYLAND_DISPLAY DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS
    done
    session_failure="$session_failure (three starts)"
    return 1
}

_start_gnome() {
    _session_has gnome-shell dbus-run-session dbus-daemon gsettings python3 Xwayland xdpyinfo || return 2
    PATH=/usr/bin:/bin python3 -c 'import gi' 2>/dev/null || {
        session_skip_reason="python3-gi is not installed"
        return 2
    }
    session_outputs="1920x1080+0+0 1280x1024+1920+0"
    # No banner about the lock screen, no overview at a pointer in the corner.
    mkdir -p "$session_home/.local/share/gnome-shell"
    touch "$session_home/.local/share/gnome-shell/lock-warning-shown"
    [ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$session_home"
    _start_in_bus "$1" gnome-shell --headless --wayland --virtual-monitor 1920x1080 \
        --virtual-monitor 1280x1024 --wayland-display wayland-test || return 1
    export WAYLAND_DISPLAY=wayland-test
    if ! _session_wait 20 grep -q 'Using public X11 display' "$1/compositor.log"; then
        session_failure="gnome-shell started no Xwayland: $(tail -3 "$1/compositor.log")"
        return 1
    fi
    DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$1/compositor.log" | head -n 1)
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    export DISPLAY XAUTHORITY
    if ! _session_wait 10 _session_x_answers; then
        session_failure="gnome-shell's Xwayland does not answer"
        return 3
    fi
    if ! _session_wait 20 grep -q 'GNOME Shell started' "$1/compositor.log"; then
        session_failure="gnome-shell did not finish starting: $(tail -3 "$1/compositor.log")"
        return 1
    fi
    as_session gsettings set org.gnome.desktop.interface enable-hot-corners false 2>/dev/null
    as_session gsettings set org.gnome.desktop.background picture-options none 2>/dev/null
    as_session gsettings set org.gnome.desktop.background primary-color '#0000c0' 2>/dev/null
    as_session python3 "$_session_here/gnome_session.py" leave-overview >/dev/null 2>&1
    # The first pictures after the start are white.
    sleep 1
}

_start_kde() {
    _session_has kwin_wayland dbus-run-session dbus-daemon python3 Xwayland xdpyinfo || return 2
    PATH=/usr/bin:/bin python3 -c 'import gi' 2>/dev/null || {
        session_skip_reason="python3-gi is not installed"
        return 2
    }
    # At a scale the outputs keep their size in the layout and get more pixels.
    session_outputs="1920x1080+0+0 1920x1080+1920+0"
    # kwin_wayland carries a file capability that a container's bounding set
    # may refuse; a copy has none and needs none here.
    cp "$(command -v kwin_wayland)" "$1/kwin_wayland"
    chmod 755 "$1/kwin_wayland"
    # The permission variables open the fake-input protocol and the
    # screenshot interface to the test's own clients.
    session_extra_environment="KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 QT_QPA_PLATFORM=offscreen"
    _start_in_bus "$1" "$1/kwin_wayland" --virtual --width 1920 --height 1080 --output-count 2 --scale "${session_scale:-1}" \
        --xwayland --socket wayland-test --no-lockscreen
    local started=$?
    session_extra_environment=""
    [ "$started" = 0 ] || return 1
    export WAYLAND_DISPLAY=wayland-test
    if ! _session_wait 15 test -S "$XDG_RUNTIME_DIR/wayland-test"; then
        session_failure="kwin_wayland did not start: $(tail -3 "$1/compositor.log")"
        return 1
    fi
    # KWin's Xwayland takes the first free display; its socket says which.
    local before
    before=$(ls /tmp/.X11-unix 2>/dev/null)
    if ! _session_wait 15 _kde_x_display "$before"; then
        session_failure="kwin_wayland started no Xwayland: $(tail -3 "$1/compositor.log")"
        return 1
    fi
    export DISPLAY
}

# The X display whose Xwayland belongs to this session: the one whose
# process has the session's runtime directory.
_kde_x_display() {
    local pid
    for pid in $(_session_processes); do
        if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xwayland ]; then
            DISPLAY=$(tr '\0' '\n' <"/proc/$pid/cmdline" | grep -m 1 '^:[0-9]')
            [ -n "$DISPLAY" ] && _session_x_answers && return 0
        fi
    done
    return 1
}

session_screenshot() { # session_screenshot FILE
    case $session_kind in
    sway | phoc | cage)
        as_session grim "$session_home/shot.png" && cp "$session_home/shot.png" "$1"
        ;;
    weston)
        rm -f "$session_home"/wayland-screenshot*.png
        (cd "$session_home" && as_session weston-screenshooter >/dev/null 2>&1) || return 1
        cp "$(ls "$session_home"/wayland-screenshot*.png | head -n 1)" "$1"
        ;;
    gnome)
        as_session python3 "$_session_here/gnome_session.py" screenshot "$session_home/shot.png" >/dev/null &&
            cp "$session_home/shot.png" "$1"
        ;;
    kde)
        as_session python3 "$_session_here/kde_session.py" screenshot "$session_home/shot.png" >/dev/null &&
            cp "$session_home/shot.png" "$1"
        ;;
    esac
}

session_key() { # session_key KEY
    case $session_kind in
    sway)
        # wtype's virtual keyboard brings a keymap of its own; a press that
        # follows it at once is lost to X clients now and then, so it waits
        # for Xwayland to take the keymap first.
        case $1 in
        space | Escape | Return) as_session wtype -s 300 -k "$1" ;;
        *) as_session wtype -s 300 "$1" ;;
        esac
        ;;
    gnome) as_session python3 "$_session_here/gnome_session.py" key "$1" >/dev/null ;;
    kde) as_session python3 "$_session_here/kde_session.py" key "$1" >/dev/null ;;
    *) return 3 ;;
    esac
}

start_idle_saver() { # start_idle_saver PROGRAM
    local pid until=$((SECONDS + ${SAVER_WAIT_SECONDS:-20}))
    start_session_client /dev/null "$_session_run/../idle.err" swayidle -w timeout 1 "$1 /s"
    idle_pid=$session_client_pid
    idle_saver_pid=""
    while [ "$SECONDS" -lt "$until" ]; do
        for pid in $(_session_processes); do
            [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$(basename "$1" | cut -c1-15)" ] && idle_saver_pid=$pid
        done
        [ -n "$idle_saver_pid" ] && return 0
        sleep 0.1
    done
}

# Every live process of the session: those whose environment names its
# runtime directory.
_session_processes() {
    local file pid
    [ -n "$_session_run" ] || return 0
    for file in $(grep -lzxF "XDG_RUNTIME_DIR=$_session_run" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${file#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] && echo "$pid"
    done
}

# The X displays the session's processes hold: their lock files and sockets
# in /tmp, which a compositor ended by a signal leaves behind.
_session_x_displays() { # _session_x_displays PID...
    local lock holder
    for lock in /tmp/.X*-lock; do
        [ -f "$lock" ] || continue
        holder=$(tr -d ' \n' <"$lock" 2>/dev/null)
        case " $* " in
        *" $holder "*) lock=${lock#/tmp/.X}; echo "${lock%-lock}" ;;
        esac
    done
}

stop_wayland_session() {
    local pid pids signal display displays
    displays=$(_session_x_displays $(_session_processes))
    [ -n "$_session_pid" ] && kill "$_session_pid" 2>/dev/null
    # SIGTERM first, for up to five seconds (gnome-shell takes a while to
    # shut down), then SIGKILL; a process that took the signal is waited for
    # until it is gone.
    for signal in TERM KILL; do
        for pid in $(_session_processes); do
            kill -"$signal" "$pid" 2>/dev/null
        done
        for _ in $(seq 100); do
            pids=$(_session_processes)
            [ -z "$pids" ] && break
            sleep 0.05
        done
        [ -z "$pids" ] && break
    done
    [ -n "$_session_pid" ] && wait "$_session_pid" 2>/dev/null
    _session_pid=""
    for display in $displays; do
        rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
    done
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -u
    kind=${1:?usage: wayland_session.sh sway|weston|phoc|gnome|kde|cage [COMMAND...]}
    shift
    work=$(mktemp -d)
    trap 'stop_wayland_session; rm -rf "$work"' EXIT
    start_wayland_session "$kind" "$work"
    case $? in
    0) ;;
    2)
        echo "skipped: $session_skip_reason"
        exit 0
        ;;
    *)
        echo "failed: $session_failure" >&2
        exit 1
        ;;
    esac
    echo "export WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=$DISPLAY XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
    echo "# outputs: $session_outputs; home: $session_home"
    if [ $# -gt 0 ]; then
        as_session "$@"
    else
        read -r -p "Enter ends the session. "
    fi
fi
