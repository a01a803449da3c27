#!/usr/bin/env bash
# Makes every artefact a player can be given, all of one commit (this
# checkout's HEAD; uncommitted changes stay out), into dist/:
#   gorvald_VERSION_amd64.deb     the Debian package for x86-64
#   gorvald_VERSION_arm64.deb     the Debian package for 64-bit ARM, cross-built
#                                 in the Debian 13 root of scripts/debian13.sh
#   gorvald-VERSION-win64.zip     the Windows program in a folder, to unzip
#   gorvald-VERSION-win64.exe     the Windows installer (per user)
#   gorvald-VERSION-web.tar.gz    the web page: index.html, its style, its
#                                 scripts and gorvald.wasm in a folder, for any
#                                 static host
#   SHA256SUMS                    their checksums, for `sha256sum -c`
# Each is checked as scripts/test.sh checks it: the .debs by
# scripts/check-deb.sh (lintian among it), the zip and the installer by the
# Windows build's package tests under Wine, the page by the web build's tests
# in headless Chromium.
#   scripts/release.sh [--out DIR] [--work DIR] [--unchecked] [--no-arm64] [--commit REV]
# --out puts the files elsewhere than dist/; --work builds in DIR (kept)
# instead of a scratch folder removed at the end; --unchecked builds the
# files without the checks and without the tests (scripts/check-reproducible.sh
# builds twice so); --no-arm64 leaves out the arm64 package, which needs root
# (or sudo) for the Debian 13 root; --commit makes the files of another
# commit than HEAD.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

out=$repo/dist
work=
commit=
checked=1
arm64=1
while [ $# -gt 0 ]; do
    case $1 in
    --out) out=$(realpath -m "$2") && shift ;;
    --work) work=$(realpath -m "$2") && shift ;;
    --unchecked) checked=0 ;;
    --no-arm64) arm64=0 ;;
    --commit) commit=$(git rev-parse --verify "$2^{commit}") && shift ;;
    *)
        echo "usage: $0 [--out DIR] [--work DIR] [--unchecked] [--no-arm64] [--commit REV]" >&2
        exit 2
        ;;
    esac
    shift
done

version=$(sed -n 's/^project(Gorvald VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -z "$commit" ]; then
    commit=$(git rev-parse HEAD)
    [ -z "$(git status --porcelain --untracked-files=no)" ] ||
        echo "release.sh: uncommitted changes are left out: this is $commit as committed"
fi

scratch=
if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/gorvald-release.XXXXXX")
    scratch=1
    trap 'rm -rf "$work"' EXIT
fi
src=$work/gorvald
log=$work/release.log
mkdir -p "$work"
rm -rf "$src"
git clone --quiet --no-hardlinks "$repo" "$src"
git -C "$src" checkout --quiet --detach "$commit"
: >"$log"

# step NAME COMMAND...: one line per step; the output goes to the log, whose
# end is shown when the step fails (and the log kept).
failed() {
    tail -n 40 "$log" >&2
    if [ -n "$scratch" ]; then
        cp "$log" "${TMPDIR:-/tmp}/gorvald-release-failed.log"
        log=${TMPDIR:-/tmp}/gorvald-release-failed.log
    fi
    echo "release.sh: FAILED: $1 (the whole output: $log)" >&2
    exit 1
}
step() {
    local name=$1
    shift
    echo "release.sh: $name"
    (cd "$src" && "$@") >>"$log" 2>&1 || failed "$name"
}

# The builds are the same checked or not (the Windows and web builds with
# their tests, which check their packages); --unchecked only runs no check.
configure() { # PRESET [CMAKE ARGUMENTS]: every build folder without benchmarks
    cmake --preset "$1" -DGORVALD_BENCH=OFF "${@:2}"
}

rm -rf "$out"
mkdir -p "$out"

# The Linux program and its package. Its tests are scripts/test.sh's; here the
# package is what counts.
step "amd64 .deb" configure default -DGORVALD_TESTS=OFF
step "amd64 .deb: build" cmake --build --preset default --target gorvald
if [ $checked -eq 1 ]; then
    step "amd64 .deb: scripts/check-deb.sh" scripts/check-deb.sh build
else
    step "amd64 .deb: cpack" bash -c 'cd build && cpack -G DEB'
fi
cp "$src/build/gorvald_${version}_amd64.deb" "$out/"

# Windows: checked, the program's imports and the packages' install and
# uninstall under Wine (ctest's install label, with the Wine session it needs).
step "Windows packages" configure windows -DGORVALD_TESTS=ON
step "Windows packages: build" cmake --build --preset windows
step "Windows packages: cpack" cpack --preset windows
if [ $checked -eq 1 ]; then
    step "Windows packages: tests under Wine" ctest --preset windows -L install
fi
cp "$src/build-windows/gorvald-$version-win64.zip" "$src/build-windows/gorvald-$version-win64.exe" \
    "$out/"

# The web page: the whole site in one folder of one archive, its times the
# commit's and its owner nobody's, so that it too is the same every time.
step "web page" configure web -DGORVALD_TESTS=ON
step "web page: build" cmake --build --preset web
if [ $checked -eq 1 ]; then
    step "web page: tests in headless Chromium" ctest --preset web
fi
epoch=$(git -C "$src" log -1 --format=%ct)
site=$work/site/gorvald-$version-web
rm -rf "$work/site"
mkdir -p "$site"
cp "$src"/build-web/{index.html,gorvald.css,gorvald-page.js,gorvald-worklet.js,gorvald.js,gorvald.wasm} \
    "$site/"
tar -C "$work/site" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode=go=rX,u+rw -c "gorvald-$version-web" | gzip -9 -n >"$out/gorvald-$version-web.tar.gz"
echo "release.sh: web page: archived"

# arm64, cross-built in the Debian 13 root (Debian 12's cross toolchain would
# do, but the package is made where the current release's tools make it). The
# build happens in a folder of this run's own name inside the root, with the
# commit's time given (the root has no git to ask).
if [ $arm64 -eq 1 ]; then
    root=${GORVALD_TRIXIE_ROOT:-/var/cache/gorvald/trixie}
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || {
            echo "release.sh: the arm64 .deb needs root or sudo (the Debian 13 root): run as root, or with --no-arm64" >&2
            exit 1
        }
        sudo=(sudo)
    fi
    place=/root/$(basename "$work")
    if [ $checked -eq 1 ]; then
        package="scripts/check-deb.sh build-arm64"
    else
        package="(cd build-arm64 && cpack -G DEB)"
    fi
    echo "release.sh: arm64 .deb (in the Debian 13 root $root)"
    GORVALD_COMMIT=$commit scripts/debian13.sh "scripts/deps.sh arm64" \
        "rm -rf $place && cp -a /root/gorvald $place" \
        "cd $place && export SOURCE_DATE_EPOCH=$epoch && cmake --preset arm64 -DGORVALD_TESTS=OFF && cmake --build --preset arm64 --target gorvald && $package" \
        >>"$log" 2>&1 || failed "arm64 .deb (--no-arm64 leaves it out)"
    "${sudo[@]}" cp "$root$place/build-arm64/gorvald_${version}_arm64.deb" "$out/"
    "${sudo[@]}" rm -rf "${root:?}$place"
    [ -z "${sudo[*]}" ] || sudo chown "$(id -u):$(id -g)" "$out/gorvald_${version}_arm64.deb"
else
    echo "release.sh: arm64 .deb left out (--no-arm64)"
fi

(cd "$out" && sha256sum -- * >SHA256SUMS)
echo "release.sh: $commit into $out:"
(cd "$out" && ls -l -- * | awk '{print "  " $5 "\t" $9}')
