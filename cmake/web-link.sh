#!/usr/bin/env bash
# Links a web program (the link command is the arguments) and fails, leaving
# no output behind, when binaryen says a name in an Asyncify list matches no
# function: it only warns, and a list that has stopped matching quietly lets
# Asyncify instrument the drawing or the sound again.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>"$log"
status=$?
cat "$log" >&2
out=
previous=
for arg in "$@"; do
    [ "$previous" = -o ] && out=$arg
    previous=$arg
done
if [ $status -eq 0 ] && grep -q 'Asyncify [a-z]*list contained a non-matching pattern' "$log"; then
    echo "error: a name in an Asyncify list matches no function of ${out:-the program}" >&2
    status=1
fi
if [ $status -ne 0 ] && [ -n "$out" ]; then
    rm -f "$out" "${out%.js}.wasm"
fi
exit $status
