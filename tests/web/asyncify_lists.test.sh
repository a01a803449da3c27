#!/usr/bin/env bash
# The web link (cmake/web-link.sh) fails, leaving no program behind, when a
# name in an Asyncify list matches no function, and links when all match:
# binaryen itself only warns.
#   asyncify_lists.test.sh LINK_SCRIPT EM++ OUT_DIR
set -euo pipefail
link=$1 cxx=$2 out=$3
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
rm -rf "$out"
mkdir -p "$out"
cd "$out"
cat >tiny.cpp <<'CPP'
int Work(int Value) { return Value * 3; }
int main(int Count, char**) { return Work(Count); }
CPP
flags=(-O0 tiny.cpp -sASYNCIFY) # -O0: binaryen inlines nothing away

"$link" "$cxx" "${flags[@]}" "-sASYNCIFY_REMOVE=[Work*]" -o good.js 2>good.err ||
    fail "a list whose names all match did not link: $(cat good.err)"
[ -s good.wasm ] || fail "the good link left no good.wasm"

if "$link" "$cxx" "${flags[@]}" "-sASYNCIFY_REMOVE=[Work*,NoSuchFunction*]" -o bad.js 2>bad.err; then
    fail "a list with a name that matches nothing linked"
fi
grep -q 'non-matching pattern: NoSuchFunction\*' bad.err || fail "binaryen said something else: $(cat bad.err)"
grep -q 'matches no function of bad.js' bad.err || fail "the link did not say why: $(cat bad.err)"
[ ! -e bad.js ] && [ ! -e bad.wasm ] || fail "the failed link left its program behind"
echo PASS
