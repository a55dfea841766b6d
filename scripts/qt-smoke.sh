#!/usr/bin/env bash
# Runs the demo form on a virtual display (Xvfb) and saves screenshots of the form and of the preview
# window: scripts/qt-smoke.sh [build dir] [output dir]. Fails when a screenshot is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/test}"
out="${2:-$build/qt-smoke}"
mkdir -p "$out"
demo="$build/bin/qt_demo"
if [ ! -x "$demo" ]; then
    ninja -C "$build" -j4 qt_demo
fi
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
xvfb-run -a -s "-screen 0 1280x1024x24" "$demo" --screenshot "$out/qt-demo.png"
xvfb-run -a -s "-screen 0 1280x1024x24" "$demo" --preview-screenshot "$out/qt-preview.png"
for f in qt-demo.png qt-preview.png; do
    test -s "$out/$f" || { echo "qt-smoke: $f missing" >&2; exit 1; }
done
echo "qt-smoke: screenshots in $out"
