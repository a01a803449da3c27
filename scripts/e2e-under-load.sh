#!/usr/bin/env bash
# Runs the end-to-end suite of build/ several times in a row while a parallel
# build of the project (a tree of its own, build-load/, cleaned and built again
# and again) keeps every core busy beside it. The e2e tests must wait for what
# they check, never on timing alone: this is how that is shown.
#   scripts/e2e-under-load.sh [RUNS [CPUS]]
# RUNS defaults to 3. CPUS (a taskset list such as 0,1) pins both the suite
# and the build to those cores, as on a 2-core CI machine. E2E_BUILD and
# E2E_LOAD_BUILD name other trees than build/ and build-load/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
cpus=${2:-}
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")
jobs=$(nproc)
build=${E2E_BUILD:-build}
load_build=${E2E_LOAD_BUILD:-build-load}

if [ "$build" = build ]; then
    cmake --preset default >/dev/null && cmake --build --preset default
else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build "$build"
fi
cmake -S . -B "$load_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

# In a process group of its own, so that the build stops with this script.
setsid bash -c 'while :; do
        "$@" cmake --build '"$load_build"' --target clean >/dev/null
        "$@" cmake --build '"$load_build"' -j'"$jobs"' >/dev/null
    done' load "${pin[@]}" &
load=$!
trap 'kill -- -$load 2>/dev/null || true' EXIT
echo "building $load_build/ with -j$jobs${cpus:+ on cores $cpus} beside the suite of $build/"

for run in $(seq "$runs"); do
    echo "== e2e run $run of $runs (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    "${pin[@]}" ctest --test-dir "$build" -L e2e --output-on-failure
done
echo "all $runs runs passed"
