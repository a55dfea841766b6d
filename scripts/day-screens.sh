#!/usr/bin/env bash
# Plays the clinic's day of tests/day (docs/day.md) and saves a picture of each step's screen as the visual
# model paints it under the real fonts, off screen: day-1-register.png (the cash desk's window after the
# morning's X report), day-2-search.png (the reception's search), day-3-waiting-list.png and
# day-3-status.png (the arrival), day-3-cabinet.png (the card in the doctor's cabinet), day-4-services.png
# (the visit's services), day-5-payment.png (the summary bill paid part in cash, part by card),
# day-6-payments.png (the advance and its refund), day-7-summary-report.png and day-7-z-report.png (the
# evening), day-8-records.png, day-8-schedule.png and day-8-journal.png (the next morning).
#   CORVALT_BIN=build/test/bin scripts/day-screens.sh [output dir, default docs/images]
# Needs the build's day_tests program with the programs and module libraries it runs, and convert
# (imagemagick) for the PNG pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/offscreen.sh
screens_setup day-screens day_tests "${1:-}"
command -v convert > /dev/null || { echo "day-screens: convert (imagemagick) is missing" >&2; exit 1; }
out=$(cd "$out" && pwd)
CORVALT_DAY_PICTURES="$out" "$bin/day_tests" --gtest_filter='*AClinicsDayFromTheMorningShift*' --gtest_brief=1 > /dev/null
for f in "$out"/day-*.bmp; do
    convert "$f" "${f%.bmp}.png"
    rm -f "$f"
done
echo "day-screens: pictures day-*.png in $out"
