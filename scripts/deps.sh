#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the run need.
# Idempotent and non-interactive; does nothing when everything is already there.
set -euo pipefail

packages=(
    # toolchain and test tools
    build-essential cmake ninja-build ccache pkg-config git lld
    # clang compiles the sanitizer build (scripts/test.sh), with its sanitizers' runtimes
    clang libclang-rt-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # embedded database
    libsqlite3-dev sqlite3
    # operating-system layer, XML, secrets
    libpugixml-dev libssl-dev
    # network clients
    libcurl4-openssl-dev
    # SQL Server driver
    freetds-dev
    # compression, pictures, printing, barcodes
    zlib1g-dev libjpeg-dev libcairo2-dev libzint-dev zbar-tools
    # the screen asks the X display whether a window manager runs
    libxcb1-dev
    # office documents and containers
    libarchive-dev libfreexl-dev libxlsxwriter-dev
    # the screen and the browser view (Qt 6), fonts the stored layouts' fonts map to (Wine's Tahoma and
    # MS Sans Serif with Windows' metrics), the buttons' pictures (Tango), a display and a window manager
    # for smoke runs and the picture scripts
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqt6webenginecore6-bin libgl-dev
    # the sound files of the screens (the stock's error sound)
    qt6-multimedia-dev
    fonts-dejavu-core fonts-liberation2 fonts-wine tango-icon-theme xvfb xauth openbox
    # readers the tests open our files with: PDF pages, spreadsheets, archives
    poppler-utils libreoffice-calc-nogui libreoffice-writer-nogui python3-openpyxl python3-xlrd
    unzip zip libarchive-tools
    # the picture scripts' capture of the virtual display and its conversion into PNG
    x11-apps x11-utils xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: all ${#packages[@]} packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
