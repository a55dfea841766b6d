#!/usr/bin/env bash
# The demo's first steps on a virtual display (Xvfb), with a picture of each, cut to its window:
#   demo-1-login.png     the login dialog with the demo user typed in
#   demo-2-card.png      a demo client's card with its journal of visits, the first visit chosen
#   demo-3-services.png  the visit opened with "Редактировать", its tab "Услуги и материалы"
#   demo-4-picker.png    "Добавить": the price list's services ("Справочник услуг")
#   demo-5-service.png   the service taken by Enter: the visit's services and the materials of its norms
#                        (the whole screen: the price list stays open over the card)
# The bill, its payment with a fiscal receipt and the bill's print are not driven yet.
#   CORVALT_BIN=build/test/bin scripts/demo-run.sh [output dir] [card]
# The card is a demo animal's card code (default K00012, a visited animal of the database's own clinic).
# The shell has no client search of its own (the reception module opens cards), so the script asks the
# card library for the card as the reception does, through its SeeMyKarta, called in the running shell
# by gdb. Needs xvfb-run, xdotool, xwd (x11-apps), xprop and xwininfo (x11-utils), convert (imagemagick) and gdb:
#   apt-get install xvfb xdotool x11-apps x11-utils imagemagick gdb
# The screen is 1280x800. With CORVALT_WM=openbox (or another window manager) a window manager runs on
# it, which frames and places the windows; without it none does, windows stand where they place
# themselves and show the form's own frame and caption. Either way the script finds them by their
# captions and clicks by offsets from their client areas' corners. The server listens
# on a port of its own (PELMORA_LISTEN, default 127.0.0.1:2190), so a demo on the default port stays.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/demo-run}"
card="${2:-K00012}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in xvfb-run xdotool xwd xprop xwininfo convert gdb ${CORVALT_WM:-}; do
    command -v "$tool" > /dev/null || { echo "demo-run: $tool is missing" >&2; exit 1; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cat > "$root/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
log="$CORVALT_ROOT.log"
wm=
if [ -n "${CORVALT_WM:-}" ]; then
    "$CORVALT_WM" > "$CORVALT_ROOT.wm.log" 2>&1 &
    wm=$!
    sleep 2
fi
bash scripts/run.sh > "$log" 2>&1 &
run=$!
say() { echo "demo-run: $*" >&2; }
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
# click at an offset from the top left corner of a window's client area (where no window manager runs,
# the window shows the form's own frame and caption and names the client's corner in a property)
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
shot() { xwd -id "$1" -display "$DISPLAY" -out "$OUT/$2.xwd" || say "no picture $2"; }
stop() {
    # the shell and the server are run.sh's children: end them, by their ids
    for child in $(pgrep -P "$run" 2> /dev/null); do kill "$child" 2> /dev/null || true; done
    wait "$run" 2> /dev/null || true
    if [ -n "$wm" ]; then kill "$wm" 2> /dev/null || true; fi
}
trap stop EXIT

for _ in $(seq 120); do grep -q "starting the shell" "$log" && break; sleep 1; done
login=$(window "Вход в систему") || exit 1
sleep 2
xdotool windowfocus --sync "$login" 2> /dev/null || true
xdotool type admin && xdotool key Tab && xdotool type demo
shot "$login" demo-1-login
xdotool key Return
shell=$(window "Корвалт — admin") || exit 1
sleep 6
# the bar's second button, the card library's ("Расписание и карты", after the reception's
# "Регистратура"): the list of open cards, which opens an empty card window
click "$shell" 205 30 1 10
empty=$(window "Карта клиента") || exit 1
# The shell has no client search of its own (the reception module opens cards): the card is asked for
# as the reception asks, through the library's SeeMyKarta, called in the running shell by gdb.
shellpid=$(pgrep -P "$run" -f "bin/corvalt " | head -1)
timeout 60 gdb -p "$shellpid" -batch -ex 'set unwindonsignal on' -ex "call (void)SeeMyKarta(\"$CARD\")" \
    -ex detach > "$OUT/gdb.log" 2>&1 || say "gdb: $(tail -1 "$OUT/gdb.log")"
sleep 10
card=$(window "Карта клиента" "$empty") || exit 1
sleep 2
# the journal's first visit, its fourth row (17 pixels each from 232, under three records to reception);
# its view stays empty, as no clinic web service runs with the demo
click "$card" 120 283 1 3
shot "$card" demo-2-card
# "Редактировать": the visit document in the window's document panel (a message the opening shows is
# closed), then its tab "Услуги и материалы"
click "$card" 684 168 1 10
if message=$(window "Корвалт" "$shell"); then
    xdotool key Return
    sleep 3
fi
click "$card" 233 317 1 5
shot "$card" demo-3-services
# "Добавить": the price list's services; the row clicked ("Вакцинация собаки комплексной вакциной"), taken by Enter
click "$card" 170 358 1 6
if picker=$(window "Справочник услуг"); then
    shot "$picker" demo-4-picker
    click "$picker" 200 120 1 2
    xdotool key Return
    sleep 4
fi
# the whole screen: the price list stays open over the card
xwd -root -display "$DISPLAY" -out "$OUT/demo-5-service.xwd" || say "no picture demo-5-service"
DRIVE
chmod +x "$root/drive.sh"
export CORVALT_ROOT="$root/demo" OUT="$out" CARD="$card" PELMORA_LISTEN="${PELMORA_LISTEN:-127.0.0.1:2190}"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
xvfb-run -a -s "-screen 0 1280x800x24" "$root/drive.sh" || echo "demo-run: the drive stopped early" >&2
failed=0
for f in "$out"/*.xwd; do
    [ -e "$f" ] || continue
    if convert "$f" "${f%.xwd}.png"; then rm -f "$f"; else echo "demo-run: $f not converted" >&2; failed=1; fi
done
[ "$failed" = 0 ] || exit 1
echo "demo-run: pictures in $out"
