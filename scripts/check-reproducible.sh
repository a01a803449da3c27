#!/usr/bin/env bash
# Builds every artefact of scripts/release.sh twice from this checkout's HEAD
# commit, one build after the other in two folders of different names and
# depths, and compares the two sets byte for byte with cmp: the .debs, the
# zip, the installer and the web archive, and the Linux and Windows programs
# and the page's files as built. For any that differ it names the
# files inside that differ, and it fails.
#   scripts/check-reproducible.sh [--no-arm64]
# --no-arm64 leaves out the arm64 package (built in the Debian 13 root).
# Takes two unchecked release builds' time (a few minutes) and about 2 GB in
# a scratch folder, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

options=()
for option in "$@"; do
    case $option in
    --no-arm64) options+=(--no-arm64) ;;
    *)
        echo "usage: $0 [--no-arm64]" >&2
        exit 2
        ;;
    esac
done

# The commit of the moment, for both builds: a commit made meanwhile changes
# no byte of the second.
commit=$(git rev-parse HEAD)
options+=(--commit "$commit")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/gorvald-reproducible.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
one=$scratch/one
two=$scratch/the/second/build
scripts/release.sh --unchecked "${options[@]}" --work "$one/work" --out "$one/dist"
# Not within the same second, and later in the day whatever the clock.
sleep 2
scripts/release.sh --unchecked "${options[@]}" --work "$two/work-elsewhere" --out "$two/dist"

# unpack ARCHIVE DIR: its files, to name the ones that differ.
unpack() {
    mkdir -p "$2"
    case $1 in
    *.deb)
        dpkg-deb -R "$1" "$2"
        ;;
    *.zip) (cd "$2" && cmake -E tar xf "$1") ;;
    *.tar.gz) tar -C "$2" -xzf "$1" ;;
    *) return 1 ;;
    esac
}

status=0
for file in "$one"/dist/*; do
    name=$(basename "$file")
    if [ ! -e "$two/dist/$name" ]; then
        echo "DIFFERS: $name: only in the first build"
        status=1
    elif cmp -s "$file" "$two/dist/$name"; then
        echo "same: $name"
    else
        echo "DIFFERS: $name: $(cmp "$file" "$two/dist/$name" 2>&1 || true)"
        status=1
        if unpack "$file" "$scratch/unpacked/one/$name" 2>/dev/null &&
            unpack "$two/dist/$name" "$scratch/unpacked/two/$name" 2>/dev/null; then
            inside=$(cd "$scratch/unpacked" && diff -rq "one/$name" "two/$name" || true)
            echo "${inside:-  the files inside are the same: their times, owners or order differ}" |
                sed 's/^one\//  /'

        fi
    fi
done
# The programs and the page as built, before any packaging.
for built in build/gorvald build-windows/gorvald.exe build-web/{index.html,gorvald.css} \
    build-web/{gorvald-page.js,gorvald-worklet.js,gorvald.js,gorvald.wasm}; do
    if cmp -s "$one/work/gorvald/$built" "$two/work-elsewhere/gorvald/$built"; then
        echo "same: $built"
    else
        echo "DIFFERS: $built: $(cmp "$one/work/gorvald/$built" "$two/work-elsewhere/gorvald/$built" 2>&1 || true)"
        status=1
    fi
done
for file in "$two"/dist/*; do
    [ -e "$one/dist/$(basename "$file")" ] || {
        echo "DIFFERS: $(basename "$file"): only in the second build"
        status=1
    }
done
[ $status -eq 0 ] && echo "check-reproducible.sh: two builds of $commit are the same byte for byte"
exit $status
