# Sourced by the picture scripts (demo-run.sh, card-screens.sh): the virtual display (Xvfb) the system
# runs on, the window manager on it, finding windows, clicking and typing, and the pictures.
#
# A script sources this file first, defines its steps as the function `drive` and ends with
#   screens_main NAME DEFAULT_OUT "$@"     (arguments: [output dir] [card])
# Outside the display, screens_main checks the tools and runs the script again inside xvfb-run (1280x800);
# inside, it starts the window manager CORVALT_WM names (if
# any) and the system (scripts/run.sh with CORVALT_BIN), waits for the shell, runs `drive` and stops what
# it started, by the ids it started.
#
# What drive may use: OUT (the pictures' folder), CARD (the card to open), RUN_LOG (run.sh's output),
# SCREENS_RUN (run.sh's process), and the functions below; SCREENS_TOOLS, set before sourcing, names
# further programs the script needs. Needs xvfb-run, xdotool, xprop and xwininfo (x11-utils), import
# (imagemagick) and gdb:
#   apt-get install xvfb xdotool x11-utils imagemagick gdb
# With CORVALT_WM=openbox (or another window manager) it frames and places the windows; without it none
# does, windows stand where they place themselves and show the form's own frame and caption. Either way
# windows are found by their captions and clicks go by offsets from their client areas' corners. The
# server listens on a port of its own (PELMORA_LISTEN, default 127.0.0.1:2190), so a demo on the default
# port stays.

SCREENS_SELF=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)/$(basename "${BASH_SOURCE[1]}")
SCREENS_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

say() { echo "$SCREENS_NAME: $*" >&2; }

# a visible window whose caption matches, other than the ones given after it, waiting up to 60 s for it
window() {
    local id name=$1
    shift
    for _ in $(seq 120); do
        id=$(xdotool search --onlyvisible --name "$name" 2> /dev/null | grep -v -x -F -e 0 "${@/#/-e}" | tail -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.5
    done
    say "no window \"$name\""
    return 1
}

# The newest visible window of the shell other than the ones given, never the renderer's tool tip window
# (its pop-up layer of hints and drop-down lists, which a window manager's run may show at that moment):
# a pop-up window without a caption, such as the card's toolbar's.
popup() {
    local id
    for _ in $(seq 20); do
        for id in $(xdotool search --onlyvisible --classname corvalt 2> /dev/null |
            grep -v -x -F -e 0 "${@/#/-e}" | tac); do
            xprop -id "$id" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q TOOLTIP && continue
            echo "$id"
            return 0
        done
        sleep 0.5
    done
    say "no pop-up window"
    return 1
}

# click WINDOW X Y [BUTTON] [PAUSE]: at an offset from the top left corner of the window's client area
# (where no window manager runs, the window shows the form's own frame and caption and names the client's
# corner in a property), then a pause (1 s)
click() {
    local X Y ox=0 oy=0 origin
    # the client area's corner on the screen (xdotool's geometry names a window manager's frame instead)
    X=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *//p')
    Y=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left Y: *//p')
    origin=$(xprop -id "$1" _CORVALT_CLIENT_ORIGIN 2> /dev/null | sed -n 's/^.* = \([0-9]*\), \([0-9]*\)$/\1 \2/p')
    [ -n "$origin" ] && read -r ox oy <<< "$origin"
    xdotool mousemove $((X + ox + $2)) $((Y + oy + $3)) click "${4:-1}"
    sleep "${5:-1}"
}

# origin_of WINDOW: the client origin a window names ("X, Y"; empty without one); keep_origin WINDOW
# ORIGIN: a window the shell made anew (its native window made again when a browser view first shows in
# it names no origin of its own yet) given the origin its former window named
origin_of() { xprop -id "$1" _CORVALT_CLIENT_ORIGIN 2> /dev/null | sed -n 's/^.* = \([0-9]*, [0-9]*\)$/\1/p'; }
keep_origin() {
    [ -n "$2" ] && [ -z "$(origin_of "$1")" ] || return 0
    xprop -id "$1" -f _CORVALT_CLIENT_ORIGIN 32c -set _CORVALT_CLIENT_ORIGIN "${2// /}"
}

# close_window WINDOW: closed as its user closes it: the window manager's close (Alt+F4, as openbox binds
# it), or where none runs the close box of the form's own caption (its right end, the caption's middle)
close_window() {
    local X Y W ox=0 oy=0 origin
    if [ -n "${CORVALT_WM:-}" ]; then
        xdotool windowactivate --sync "$1" 2> /dev/null || true
        xdotool key --clearmodifiers alt+F4
    else
        X=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *//p')
        Y=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left Y: *//p')
        W=$(xwininfo -id "$1" | sed -n 's/^ *Width: *//p')
        origin=$(xprop -id "$1" _CORVALT_CLIENT_ORIGIN 2> /dev/null | sed -n 's/^.* = \([0-9]*\), \([0-9]*\)$/\1 \2/p')
        [ -n "$origin" ] && read -r ox oy <<< "$origin"
        xdotool mousemove $((X + W - ox - 11)) $((Y + (ox + oy) / 2)) click 1
    fi
    sleep 2
}

# shot WINDOW NAME: the window's picture as OUT/NAME.png; shot_screen NAME: the whole screen's. Taken as the
# screen shows them (ImageMagick's import): under a window manager xwd read a window standing over another
# as black, though it was drawn.
# A window gone while import holds the display (the shell makes a window's native window anew when a
# browser view first shows in it) would stop import for good: it is given 30 s.
shot() { timeout 30 import -display "$DISPLAY" -window "$1" "$OUT/$2.png" || no_picture "$2"; }
shot_screen() { timeout 30 import -display "$DISPLAY" -window root "$OUT/$1.png" || no_picture "$1"; }
# a picture not taken: said, and the script ends failed
no_picture() {
    say "no picture $1"
    touch "$OUT/.no-picture"
}

# login: the demo user into the log-in window; then SHELL_WINDOW is the shell's bar. With a picture name,
# the window is taken with the user typed in.
login() {
    local id
    id=$(window "Вход в систему") || return 1
    sleep 2
    xdotool windowfocus --sync "$id" 2> /dev/null || true
    xdotool type admin && xdotool key Tab && xdotool type demo
    [ -n "${1:-}" ] && shot "$id" "$1"
    xdotool key Return
    SHELL_WINDOW=$(window "Корвалт — admin") || return 1
}

# open_card: the card library from the bar's second button ("Расписание и карты", after the reception's
# "Регистратура"), whose list of open cards opens an empty card window (EMPTY_CARD), then the card CARD
# (CARD_WINDOW). The shell has no client search of its own (the reception module opens cards): the card
# is asked for as the reception asks, through the library's SeeMyKarta, called in the running shell by gdb.
open_card() {
    local shellpid
    click "$SHELL_WINDOW" 205 30 1 10
    EMPTY_CARD=$(window "Карта клиента") || return 1
    [ -n "${1:-}" ] && shot "$EMPTY_CARD" "$1"
    shellpid=$(shell_pid)
    timeout 60 gdb -p "$shellpid" -batch -ex 'set unwindonsignal on' -ex "call (void)SeeMyKarta(\"$CARD\")" \
        -ex detach > "$OUT/gdb.log" 2>&1 || say "gdb: $(tail -1 "$OUT/gdb.log")"
    sleep 10
    CARD_WINDOW=$(window "Карта клиента" "$EMPTY_CARD") || return 1
    sleep 2
}

# shell_pid: the shell's process: run.sh's child, or where run.sh runs it as another account, the child of
# runuser (whose own command line names the shell too)
shell_pid() {
    local pid
    pid=$(pgrep -P "$SCREENS_RUN" -f "bin/corvalt " | head -1)
    if [ -n "$pid" ] && [ "$(ps -o comm= -p "$pid")" = runuser ]; then
        pid=$(pgrep -P "$pid" | head -1)
    fi
    echo "$pid"
}

# screens_account NAME: started as root, the shell runs as the account NAME (made when missing: a system
# account without a home, which run.sh then keeps in the data root) through run.sh's CORVALT_SHELL_USER;
# screens_main then lets the account reach the data root and the display's cookie file
screens_account() {
    [ "$(id -u)" = 0 ] || return 0
    if ! id -u "$1" > /dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$1" || { say "no account $1"; return 1; }
    fi
    export CORVALT_SHELL_USER=$1
}

screens_stop() {
    # the shell and the server are run.sh's children: end them, by their ids
    local child
    for child in $(pgrep -P "$SCREENS_RUN" 2> /dev/null); do kill "$child" 2> /dev/null || true; done
    wait "$SCREENS_RUN" 2> /dev/null || true
    if [ -n "${SCREENS_WM:-}" ]; then kill "$SCREENS_WM" 2> /dev/null || true; fi
}

# on the display: the window manager, the system, the script's steps
screens_inside() {
    set -u
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    cd "$SCREENS_TOP"
    RUN_LOG="$CORVALT_ROOT.log"
    SCREENS_WM=
    if [ -n "${CORVALT_WM:-}" ]; then
        "$CORVALT_WM" > "$CORVALT_ROOT.wm.log" 2>&1 &
        SCREENS_WM=$!
        sleep 2
    fi
    bash scripts/run.sh > "$RUN_LOG" 2>&1 &
    SCREENS_RUN=$!
    trap screens_stop EXIT
    for _ in $(seq 120); do grep -q "starting the shell" "$RUN_LOG" && break; sleep 1; done
    drive
}

screens_main() {
    SCREENS_NAME=$1
    if [ -n "${SCREENS_INSIDE:-}" ]; then
        screens_inside
        return
    fi
    set -euo pipefail
    cd "$SCREENS_TOP"
    local out=${3:-$2} tool
    mkdir -p "$out"
    out=$(cd "$out" && pwd)
    for tool in xvfb-run xdotool xprop xwininfo import gdb ${SCREENS_TOOLS:-} ${CORVALT_WM:-}; do
        command -v "$tool" > /dev/null || { say "$tool is missing"; exit 1; }
    done
    SCREENS_TMP=$(mktemp -d)
    # the shell's account passes through to its data root (run.sh gives the root itself to the account)
    [ -n "${CORVALT_SHELL_USER:-}" ] && chmod 0755 "$SCREENS_TMP"
    trap 'rm -rf "$SCREENS_TMP"' EXIT
    export SCREENS_INSIDE=1 CORVALT_ROOT="$SCREENS_TMP/demo" OUT="$out" CARD="${4:-K00012}"
    export PELMORA_LISTEN="${PELMORA_LISTEN:-127.0.0.1:2190}" ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
    rm -f "$out/.no-picture"
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$SCREENS_SELF" || say "the drive stopped early"
    if [ -e "$out/.no-picture" ]; then
        rm -f "$out/.no-picture"
        exit 1
    fi
    say "pictures in $out"
}

# screens_program NAME OUT COMMAND...: COMMAND, a program that takes its own pictures of the display (.xwd
# files into OUT, e.g. by import -window root xwd:FILE), run on the virtual display (SCREENS_SIZE, default 1280x800) with the window manager
# CORVALT_WM names (none when unset), its pictures converted into PNG; SCREENS_TOOLS names further programs
# it needs. Returns 2 when the display could not
# start (the caller may paint off screen instead), 1 when the program failed or a picture did not convert.
screens_program() {
    SCREENS_NAME=$1
    local out=$2 started rc=0 f tool
    shift 2
    for tool in xvfb-run import convert ${SCREENS_TOOLS:-} ${CORVALT_WM:-}; do
        command -v "$tool" > /dev/null || { say "$tool is missing"; return 2; }
    done
    started=$(mktemp -u)
    # the inner shell: the display is up once it runs; the window manager, the program, the manager ended
    xvfb-run -a -s "-screen 0 ${SCREENS_SIZE:-1280x800}x24" bash -c '
        : > "$1"
        shift
        unset QT_QPA_PLATFORM WAYLAND_DISPLAY
        wm=
        if [ -n "${CORVALT_WM:-}" ]; then
            "$CORVALT_WM" > /dev/null 2>&1 &
            wm=$!
            sleep 2
        fi
        "$@"
        rc=$?
        [ -n "$wm" ] && kill "$wm" 2> /dev/null
        exit $rc' screens-program "$started" "$@" || rc=1
    if [ ! -e "$started" ]; then
        say "the virtual display did not start"
        return 2
    fi
    rm -f "$started"
    for f in "$out"/*.xwd; do
        [ -e "$f" ] || continue
        if convert "$f" "${f%.xwd}.png"; then rm -f "$f"; else say "$f not converted"; rc=1; fi
    done
    return $rc
}

# open_shift [PICTURE]: the shift of the clinic's register "kkm1" opened as its cashier opens it, in the
# bar's "Касса" (its fifth button): "Кассовые аппараты", "kkm1" chosen in "Выберите ККМ", "Выполнить" (the
# register's work frame), "Открыть смену" and "Да" to its question ("Вы действительно хотите открыть смену?"). The till's window docks
# under the bar over the whole screen, so its clicks go by the screen's corner. With a picture name, the
# screen is taken after the opening.
open_shift() {
    local message
    click "$SHELL_WINDOW" 603 30 1 10
    xdotool mousemove 80 137 click 1
    sleep 8
    xdotool mousemove 677 157 click 1
    sleep 2
    xdotool mousemove 383 176 click 1
    sleep 2
    xdotool mousemove 745 157 click 1
    sleep 10
    xdotool mousemove 295 219 click 1
    sleep 6
    if message=$(window "Предупреждение" "$SHELL_WINDOW"); then
        xdotool key Return
        sleep 6
    fi
    [ -n "${1:-}" ] && shot_screen "$1"
    return 0
}
