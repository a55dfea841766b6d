#!/usr/bin/env bash
# Starts the system on a virtual display (Xvfb), logs in with the demo user, opens the client card from
# the shell's bar and saves pictures of the card's screens, each cut to its window:
#   card-empty.png     the window the bar's card button opens (the list of open cards holds no controls
#                      and stays hidden; its first card is an empty one)
#   card-window.png    a demo client's card with its journal of visits
#   card-document.png  the journal's visit opened with "Редактировать"
#   card-payments.png  the card's informer with the client's payments
#   card-bills.png     the card's informer with the client's bills
#   card-move.png      the toolbar's pop-up window with the paper card's state ("Перемещение")
#   card-calls.png     the pop-up window with the client's calls ("Звонки, SMS", "История звонков")
#   card-sms.png       the pop-up window with the client's SMS ("SMS Сообщения. История.")
#   card-outcall.png   the window of an outgoing call ("Исходящий вызов")
#   card-contracts.png the client's legal documents over the card ("История договоров")
#   card-questionnaires.png  the questionnaire panel with its choice ("Анкеты")
#   CORVALT_BIN=build/test/bin scripts/card-screens.sh [output dir] [card]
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
out="${1:-build/card-screens}"
card="${2:-K00012}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in xvfb-run xdotool xwd xprop xwininfo convert gdb ${CORVALT_WM:-}; do
    command -v "$tool" > /dev/null || { echo "card-screens: $tool is missing" >&2; exit 1; }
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
say() { echo "card-screens: $*" >&2; }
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
xdotool type admin && xdotool key Tab && xdotool type demo && xdotool key Return
shell=$(window "Корвалт — admin") || exit 1
sleep 3
# the bar's second button, the card library's ("Расписание и карты", after the reception's
# "Регистратура"): the list of open cards, which opens an empty card window
click "$shell" 205 30 1 10
empty=$(window "Карта клиента") || exit 1
shot "$empty" card-empty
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
shot "$card" card-window
# "Редактировать" of the toolbar's first tab: the visit document in the window's document panel; a
# message the opening shows is kept too, and closed
click "$card" 684 168 1 10
if message=$(window "Корвалт" "$shell"); then
    shot "$message" card-document-message
    xdotool key Return
    sleep 3
fi
shot "$card" card-document
# the header's "Платежи" and "Счета": the informer with the client's payments, then with the bills
# (the informer floats over the card: the card's picture holds it)
click "$card" 29 66 1 8
shot "$card" card-payments
click "$card" 87 66 1 8
shot "$card" card-bills
# the informer's close area (the left end of its strip) and the document's close button: the card as
# it opened
click "$card" 90 114 1 2
click "$card" 110 208 1 3
# The toolbar's pop-up window is a window of its own without a caption, under the pressed button: the
# newest visible window of the shell that is none of its others. The same button closes it.
# The renderer's own pop-up layer (hints, drop-down lists) is a window of the shell too: a tool tip
# window, which a window manager's run may show at that moment; it is never the one looked for.
popup() {
    local id
    for _ in $(seq 20); do
        for id in $(xdotool search --onlyvisible --classname corvalt 2> /dev/null |
            grep -v -x -F -e "$shell" -e "$empty" -e "$card" | tac); do
            xprop -id "$id" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q TOOLTIP && continue
            echo "$id"
            return 0
        done
        sleep 0.5
    done
    say "no pop-up window"
    return 1
}
# "Перемещение": "Текущее состояние карты", the paper card's state
click "$card" 200 136 1 2
click "$card" 75 170 1 5
view=$(popup) && shot "$view" card-move
click "$card" 75 170 1 2
# "Звонки, SMS": "История звонков" and "SMS Сообщения. История.", each in the pop-up window
click "$card" 440 136 1 2
click "$card" 50 170 1 5
view=$(popup) && shot "$view" card-calls
click "$card" 50 170 1 2
click "$card" 368 170 1 5
view=$(popup) && shot "$view" card-sms
click "$card" 368 170 1 2
# "Исходящий вызов": the window of an outgoing call, closed with "Отмена"
click "$card" 148 170 1 5
if call=$(window "Учет исходящего вызова"); then
    shot "$call" card-outcall
    click "$call" 466 334 1 2
fi
# the owner strip's "История договоров": the client's legal documents over the card, closed by the
# cross of their strip
click "$card" 955 25 1 6
shot "$card" card-contracts
click "$card" 10 8 1 2
# "Анкеты": the questionnaire panel with the choice of a questionnaire
click "$card" 569 66 1 5
shot "$card" card-questionnaires
DRIVE
chmod +x "$root/drive.sh"
export CORVALT_ROOT="$root/demo" OUT="$out" CARD="$card" PELMORA_LISTEN="${PELMORA_LISTEN:-127.0.0.1:2190}"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
xvfb-run -a -s "-screen 0 1280x800x24" "$root/drive.sh" || echo "card-screens: the drive stopped early" >&2
failed=0
for f in "$out"/*.xwd; do
    [ -e "$f" ] || continue
    if convert "$f" "${f%.xwd}.png"; then rm -f "$f"; else echo "card-screens: $f not converted" >&2; failed=1; fi
done
[ "$failed" = 0 ] || exit 1
echo "card-screens: pictures in $out"
