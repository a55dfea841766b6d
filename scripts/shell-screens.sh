#!/usr/bin/env bash
# Starts the system on a virtual display (Xvfb), logs in with the demo user and saves two screenshots:
# the log-in window over the server console, and the shell's bar after the log-in.
#   CORVALT_BIN=build/test/bin scripts/shell-screens.sh [output dir]
# Needs xvfb-run, xdotool and import (imagemagick; it takes the screen as shown, where xwd read a window
# standing over another as black under a window manager); the screen is 1280x800. With
# CORVALT_WM=openbox (or another window manager) a window manager runs on the virtual display, which frames
# and places the windows; without it none does and the log-in window stands centred. The script finds the
# log-in window by its caption and clicks by offsets from its corner, so it works either way.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/shell-screens}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in xvfb-run xdotool import ${CORVALT_WM:-}; do
    command -v "$tool" > /dev/null || { echo "shell-screens: $tool is missing" >&2; exit 1; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cat > "$root/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
wm=
if [ -n "${CORVALT_WM:-}" ]; then
    "$CORVALT_WM" > "$CORVALT_ROOT.wm.log" 2>&1 &
    wm=$!
    sleep 2
fi
bash scripts/run.sh > "$CORVALT_ROOT.log" 2>&1 &
run=$!
for _ in $(seq 60); do grep -q "starting the shell" "$CORVALT_ROOT.log" && break; sleep 1; done
login=
for _ in $(seq 60); do
    login=$(xdotool search --onlyvisible --name "Вход в систему" 2> /dev/null | tail -1)
    [ -n "$login" ] && break
    sleep 0.5
done
sleep 3
import -display "$DISPLAY" -window root "$OUT/shell-login.png"
if [ -n "$login" ]; then
    # the log-in window has the login's box active: the login, Tab, the password
    xdotool windowfocus --sync "$login" 2> /dev/null || true
    xdotool type admin && xdotool key Tab && xdotool type demo && xdotool key Return
else
    echo "shell-screens: no log-in window" >&2
fi
sleep 10
import -display "$DISPLAY" -window root "$OUT/shell-shell.png"
# the shell and the server are run.sh's children: end them by their ids (another demo may be running)
for child in $(pgrep -P "$run"); do kill "$child" 2> /dev/null || true; done
wait "$run" 2> /dev/null || true
[ -n "$wm" ] && kill "$wm" 2> /dev/null
true
DRIVE
chmod +x "$root/drive.sh"
export CORVALT_ROOT="$root/demo" OUT="$out" ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
xvfb-run -a -s "-screen 0 1280x800x24" "$root/drive.sh"
for f in login shell; do
    test -s "$out/shell-$f.png" || { echo "shell-screens: shell-$f.png missing" >&2; exit 1; }
done
echo "shell-screens: screenshots in $out"
