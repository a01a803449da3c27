#!/usr/bin/env bash
# Makes the Debian package of a release build as the README says, then checks
# it: its name and version, its dependencies (the shared libraries found by
# dpkg-shlibdeps, and the font by hand), what it recommends, the files it
# holds, and that the program unpacked from it into a scratch root starts
# far enough to speak.
# The package of a cross build (build-arm64/) is for its processor, and its
# program starts under qemu-user. Needs lintian (scripts/deps.sh build).
#   scripts/check-deb.sh [BUILD_DIR]     (build/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
version=$(sed -n 's/^project(Gorvald VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

rm -f "$build"/gorvald_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/gorvald_"$version"_*.deb)
fail() {
    echo "FAIL: $deb: $*" >&2
    exit 1
}

[ "$(dpkg-deb -f "$deb" Package)" = gorvald ] || fail "not named gorvald"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "not version $version"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for need in libsdl2-2.0-0 libcairo2 libc6 libstdc++6 fonts-dejavu-core; do
    grep -qxF "$need" <<<"$names" || fail "Depends lacks $need: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = libdecor-0-plugin-1-cairo ] ||
    fail "Recommends is \"$recommends\", not libdecor's plugin for the title bar"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
app=org.gorvald.Gorvald
for file in ./usr/games/gorvald ./usr/share/man/man6/gorvald.6.gz \
    ./usr/share/doc/gorvald/changelog.gz ./usr/share/doc/gorvald/copyright ./usr/share/applications/$app.desktop \
    ./usr/share/metainfo/$app.metainfo.xml ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$app.png; do
    grep -qx "$file" <<<"$contents" || fail "holds no $file"
done
# Nothing outside /usr, nothing of the build.
unexpected=$(grep -Ev '^\./(usr/.*)?$' <<<"$contents" || true)
[ -z "$unexpected" ] || fail "holds files outside /usr: $unexpected"

# Debian's rules, as lintian knows them: no error or warning, and of its
# informational remarks only these three, where the package follows the
# project's build rather than Debian's build flags: CPack strips with plain
# `strip`, which keeps the compiler's .comment section, and the program is
# built without -Wl,-z,now and _FORTIFY_SOURCE (the game's hot loops are
# measured with the flags it has).
accepted='^I: gorvald: (binary-has-unneeded-section \.comment|hardening-no-bindnow|hardening-no-fortify-functions) \[usr/games/gorvald\]$'
tags=$(lintian --display-info "$deb" 2>&1 | grep -v '^running with root privileges' || true)
unaccepted=$(grep -Ev "$accepted" <<<"$tags" || true)
[ -z "$unaccepted" ] || fail "lintian: $unaccepted"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
program=$root/usr/games/gorvald
# The package's architecture is its program's processor.
case $(file -b "$program") in
*x86-64*) arch=amd64 run=() ;;
*"ARM aarch64"*) arch=arm64 run=(cmake/run-aarch64.sh) ;;
*) fail "usr/games/gorvald is for no processor this check knows: $(file -b "$program")" ;;
esac
[ "$(dpkg --print-architecture)" != "$arch" ] || run=()
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
    fail "its architecture is $(dpkg-deb -f "$deb" Architecture), its program's $arch"
desktop-file-validate "$root/usr/share/applications/$app.desktop"
# With no display the unpacked program must say so and end with status 1.
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "${run[@]}" "$program" 2>&1) ||
    status=$?
[ "$status" -eq 1 ] && grep -q '^gorvald: cannot open a window: ' <<<"$out" ||
    fail "the unpacked program, with no display, gave status $status: $out"
echo "$deb: $(dpkg-deb -f "$deb" Installed-Size) KB installed, Depends: $depends"
