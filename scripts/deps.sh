#!/usr/bin/env bash
# Installs the Debian packages Gorvald needs that are not installed yet.
#   scripts/deps.sh play    what building the game alone needs: the compiler,
#                           CMake and the game's libraries
#   scripts/deps.sh build   the above, GoogleTest and Google Benchmark for the
#                           tests and benchmarks, and what the .deb needs
#   scripts/deps.sh test    the above, and what the tests and benchmarks use
#                           (clang for the second compiler's build)
#   scripts/deps.sh web     the web build (emscripten) and its tests in Chromium
#                           (puppeteer-core comes from npm when the tests run)
#   scripts/deps.sh windows the cross toolchain for 64-bit Windows, GoogleTest's
#                           sources, Wine to run the tests, NSIS for the
#                           installer, and the virtual X server and tools the
#                           tests under Wine use
#   scripts/deps.sh arm64   the cross toolchain for 64-bit ARM Linux, the
#                           libraries for arm64 (the architecture is added to
#                           dpkg first) and qemu-user to run the unit tests
#   scripts/deps.sh debian13 debootstrap, which makes the Debian 13 root of
#                           scripts/debian13.sh, and git, which clones the
#                           checkout into it
# Several at once: scripts/deps.sh test web windows
set -euo pipefail

# libx11-dev because the keyboard is asked of the X server itself,
# libwayland-dev for the game's own buffers on Wayland.
play_packages=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libwayland-dev
               libcairo2-dev fonts-dejavu-core)
# file and dpkg-dev (dpkg-shlibdeps) are what CPack needs to make the .deb,
# lintian what scripts/check-deb.sh checks it with; libxtst-dev lets the unit
# tests hold keys on an X server of their own.
build_packages=("${play_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev file dpkg-dev
                lintian libxtst-dev)
# python3 (with libxtst6, which xdotool brings) floods the X server with keys,
# and with libxdamage1 waits for the splash to be drawn; sway (headless), grim
# and wtype run the Wayland test; weston and mutter (with a session bus, and
# libdecor's plugin for the title bar SDL draws there) run it again.
test_packages=(clang python3 xvfb xauth xdotool x11-utils imagemagick sox desktop-file-utils
               appstream openbox sway grim wtype weston mutter dbus libdecor-0-plugin-1-cairo
               libxdamage1)
# Firefox ESR and WebKitGTK's MiniBrowser (libwebkit2gtk-4.1-0, which
# webkit2gtk-driver brings) run the page as real windows on Xvfb under
# openbox, typed at by xdotool, their sound recorded from PulseAudio.
web_packages=(cmake ninja-build g++ emscripten node-acorn chromium python3 nodejs
              firefox-esr webkit2gtk-driver xvfb xauth openbox xdotool x11-utils imagemagick
              pulseaudio pulseaudio-utils)

windows_packages=(cmake ninja-build mingw-w64 g++-mingw-w64-x86-64-posix googletest wine wine64 nsis
                  xvfb xauth xdotool x11-utils imagemagick sox openbox python3 libxdamage1)

# pkgconf:arm64 brings aarch64-linux-gnu-pkg-config, which finds the arm64
# libraries; dpkg-dev and file make the .deb as for the build machine, and
# scripts/check-deb.sh validates its menu entry and runs lintian.
arm64_packages=(cmake ninja-build crossbuild-essential-arm64 qemu-user pkgconf:arm64
                libsdl2-dev:arm64 libx11-dev:arm64 libcairo2-dev:arm64 libgtest-dev:arm64
                libgmock-dev:arm64 fonts-dejavu-core file dpkg-dev desktop-file-utils lintian)

debian13_packages=(debootstrap git)

wanted=()
add_arm64=0
for mode in "${@:-build}"; do
    case "$mode" in
    play) wanted+=("${play_packages[@]}") ;;
    build) wanted+=("${build_packages[@]}") ;;
    test) wanted+=("${build_packages[@]}" "${test_packages[@]}") ;;
    web)
        wanted+=("${web_packages[@]}")
        # Debian's npm, unless the installed node brought an npm of its own.
        command -v npm >/dev/null || wanted+=(npm)
        ;;
    windows) wanted+=("${windows_packages[@]}") ;;
    arm64)
        wanted+=("${arm64_packages[@]}")
        dpkg --print-foreign-architectures | grep -qx arm64 || add_arm64=1
        ;;
    debian13) wanted+=("${debian13_packages[@]}") ;;
    *)
        echo "usage: $0 [play|build|test|web|windows|arm64|debian13]..." >&2
        exit 2
        ;;
    esac
done

# Whether package $1 is installed: NAME:ARCH for that architecture, a bare
# NAME for the machine's own (or all). With arm64 added, dpkg-query answers
# for libsdl2-dev:arm64 when asked for libsdl2-dev.
installed() {
    local name=${1%%:*} arch=${1#*:}
    [ "$arch" != "$1" ] || arch=$(dpkg --print-architecture)
    dpkg-query -W -f='${Status} ${Architecture}\n' "$name" 2>/dev/null |
        grep -Eqx "install ok installed ($arch|all)"
}

missing=()
for package in "${wanted[@]}"; do
    installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
        first=
        [ $add_arm64 -eq 0 ] || first="dpkg --add-architecture arm64 && apt-get update && "
        echo "$0: not root and no sudo: as root, run: ${first}apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
    }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
[ $add_arm64 -eq 0 ] || "${sudo[@]}" dpkg --add-architecture arm64
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
