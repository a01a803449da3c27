#!/usr/bin/env bash
# Installs what is missing, builds Gorvald and runs every test: the unit and
# end-to-end tests of the release build, here and in a Debian 13 root (made
# once and kept: scripts/debian13.sh), the arm64 cross build's unit tests
# under qemu-user and its .deb in that root, all unit tests again under
# AddressSanitizer with UndefinedBehaviorSanitizer (and the program's
# rough-handling run as a leak check, with the suppressions of
# tests/lsan.supp), the Debian package and its contents, the sound tests
# under ThreadSanitizer, the unit tests of a clang++ build (the web build's
# compiler), the web build with its tests in headless Chromium, and the
# Windows build: every room's tests, the end-to-end tests and the packages
# under Wine, and last that two builds of every release artefact
# (scripts/release.sh) are the same byte for byte. Every stage runs, failed
# or not; the table at the end says which failed, and the status is 1 if any
# did.
set -euo pipefail
cd "$(dirname "$0")/.."

# stage NAME COMMAND...: runs one stage and says how long it took. A stage
# that fails does not stop the run: every stage runs, and the table at the
# end says which passed and failed, and in how many seconds.
names=()
results=()
times=()
stage() {
    local name=$1 start=$SECONDS status=0
    shift
    echo "== $name"
    # In a subshell of its own, so that a failure ends the stage, not the run.
    set +e
    (
        set -e
        "$@"
    )
    status=$?
    set -e
    names+=("$name")
    times+=($((SECONDS - start)))
    if [ $status -eq 0 ]; then
        results+=(passed)
        echo "== $name: $((SECONDS - start)) s"
    else
        results+=("failed ($status)")
        echo "== $name: FAILED with status $status after $((SECONDS - start)) s"
    fi
}
summary() {
    local i failed=0
    echo
    printf '%-12s %7s  %s\n' result seconds stage
    for i in "${!names[@]}"; do
        printf '%-12s %7s  %s\n' "${results[$i]}" "${times[$i]}" "${names[$i]}"
        [ "${results[$i]}" = passed ] || failed=$((failed + 1))
    done
    echo "${#names[@]} stages, $failed failed, $SECONDS s in all"
    [ $failed -eq 0 ]
}

stage "packages" scripts/deps.sh test web windows
stage "release build: unit and end-to-end tests" cmake --workflow --preset default
stage "Debian 13 root: the release build's unit and end-to-end tests" scripts/debian13.sh
stage "Debian 13 root: arm64 cross build, its unit tests under qemu-user and its .deb" \
    scripts/debian13.sh "scripts/deps.sh arm64" "cmake --workflow --preset arm64" \
    "scripts/check-deb.sh build-arm64"
stage "the Debian package of the release build" scripts/check-deb.sh build
stage "AddressSanitizer + UndefinedBehaviorSanitizer: unit tests and the leak run" \
    cmake --workflow --preset asan
stage "ThreadSanitizer: sound tests" cmake --workflow --preset tsan
stage "clang++: unit tests" cmake --workflow --preset clang
stage "web build: the page in headless Chromium, and as windows of Chromium, Firefox ESR and WebKitGTK" \
    cmake --workflow --preset web
stage "Windows (mingw-w64): unit, end-to-end and package tests under Wine, then the packages" \
    cmake --workflow --preset windows
stage "reproducible: every release artefact built twice in two folders, compared byte for byte" \
    scripts/check-reproducible.sh
summary
