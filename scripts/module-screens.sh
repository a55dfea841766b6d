#!/usr/bin/env bash
# Paints the shell's bar with the administration's, the reception's, the stock's and the cash desk's window under
# it, with the Qt renderer off screen and the real fonts, over the application server in-process on a copy of
# the reference database, and saves steward-window.png, frontdesk-window.png, storeroom-window.png and
# till-window.png (1280 x 800):
#   CORVALT_BIN=build/test/bin scripts/module-screens.sh [output dir, default docs/images]
# Needs the build's module_screens program and the four module libraries beside it (lib/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/offscreen.sh
screens_setup module-screens module_screens "${1:-}"
"$bin/module_screens" "$out"
echo "module-screens: $out/steward-window.png $out/frontdesk-window.png $out/storeroom-window.png $out/till-window.png"
