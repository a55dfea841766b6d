#!/usr/bin/env bash
# Plays the clinic's day of tests/day (docs/day.md) on a virtual display (Xvfb) with a window manager
# (openbox, or the one CORVALT_WM names; CORVALT_WM= for none): the day's test program runs the day with
# its windows shown by the screen's renderer, and at each step the display's own picture of the step's
# window, brought to the front, with its window manager's frame is saved: day-1-register.png (the cash desk's window after the morning's X report), day-2-search.png (the
# reception's search), day-3-waiting-list.png and day-3-status.png (the arrival), day-3-cabinet.png (the
# card in the doctor's cabinet), day-4-services.png (the visit's services), day-5-payment.png (the summary
# bill paid part in cash, part by card), day-6-payments.png (the advance and its refund),
# day-7-summary-report.png and day-7-z-report.png (the evening), day-8-records.png, day-8-schedule.png and
# day-8-journal.png (the next morning).
#   CORVALT_BIN=build/test/bin scripts/day-screens.sh [output dir, default docs/images]
# Needs the build's day_tests program with the programs and module libraries it runs, xvfb-run, xdotool,
# xwininfo (x11-utils), the window manager, and import and convert (imagemagick). Where the virtual display
# cannot start, each step's window is painted off screen as the visual model paints it under the real fonts
# (the window alone, without a desktop). Captions a step's window cuts are named on stderr ("day pictures: ...").
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/offscreen.sh
source scripts/lib/screens.sh
screens_setup day-screens day_tests "${1:-}"
command -v convert > /dev/null || { echo "day-screens: convert (imagemagick) is missing" >&2; exit 1; }
out=$(cd "$out" && pwd)
bin=$(cd "$bin" && pwd)
rm -f "$out"/day-*.xwd "$out"/day-*.bmp
day=("$bin/day_tests" --gtest_filter='*AClinicsDayFromTheMorningShift*' --gtest_brief=1)
export CORVALT_DAY_PICTURES="$out" CORVALT_WM="${CORVALT_WM-openbox}" SCREENS_TOOLS="xdotool xwininfo"
# the doctor's day grid stands 900 pixels high
export SCREENS_SIZE="${SCREENS_SIZE:-1280x960}"
rc=0
(unset QT_QPA_PLATFORM; screens_program day-screens "$out" "${day[@]}") || rc=$?
if [ "$rc" = 2 ]; then
    echo "day-screens: the virtual display could not run; the steps' windows painted off screen" >&2
    unset DISPLAY
    rc=0
    "${day[@]}" || rc=1
fi
# the windows painted off screen (every one without a display; on it, the waiting list's status dialog)
for f in "$out"/day-*.bmp; do
    [ -e "$f" ] || continue
    convert "$f" "${f%.bmp}.png"
    rm -f "$f"
done
[ "$rc" = 0 ] || { echo "day-screens: the day did not run through" >&2; exit 1; }
echo "day-screens: pictures day-*.png in $out"
