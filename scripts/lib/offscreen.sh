# What the off-screen picture scripts share (sourced, not run): the build's programs ($bin, CORVALT_BIN or
# build/test/bin), the output folder ($out, the first argument or docs/images), the program checked, the
# leak check of the sanitized build off and the Qt platform off screen.
#   screens_setup NAME PROGRAM [OUTPUT DIR]
screens_setup() {
    screens_name=$1
    bin="${CORVALT_BIN:-build/test/bin}"
    out="${3:-docs/images}"
    [ -x "$bin/$2" ] || { echo "$screens_name: $bin/$2 is missing" >&2; exit 1; }
    mkdir -p "$out"
    export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
    export QT_QPA_PLATFORM=offscreen
}
