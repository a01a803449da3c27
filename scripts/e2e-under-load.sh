#!/usr/bin/env bash
# Runs every end-to-end test (the native program's, the Windows program's
# under Wine, the web page's in Chromium) several times in a row while a
# parallel build of the project (a tree of its own, build-load/, cleaned and
# built again and again) keeps every core busy beside them. The tests must
# wait for what they check, never on timing alone: this is how that is shown.
#   scripts/e2e-under-load.sh [RUNS [CPUS]]
# RUNS defaults to 3. CPUS (a taskset list such as 0,1) pins both the tests
# and the build to those cores, as on a 2-core CI machine. E2E_PRESETS names
# the presets whose tests run (default: "default windows web"; a preset whose
# tools are missing is left out with a line saying so); E2E_LOAD_BUILD names
# another tree than build-load/. It ends with a table, one line a test: runs,
# passes, the load averages seen and the cores; status 1 if any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
cpus=${2:-}
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")
jobs=$(nproc)
load_build=${E2E_LOAD_BUILD:-build-load}
presets=${E2E_PRESETS:-default windows web}
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# The label of each preset's end-to-end tests, and whether its tools are here.
label_of() { case $1 in web) echo web ;; *) echo e2e ;; esac; }
tools_of() {
    case $1 in
    windows) command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null ;;
    web) command -v em++ >/dev/null && command -v chromium >/dev/null ;;
    *) true ;;
    esac
}

ready=()
for preset in $presets; do
    if ! tools_of "$preset"; then
        echo "preset $preset left out: its tools are not installed (scripts/deps.sh)"
        continue
    fi
    cmake --preset "$preset" >/dev/null
    NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --build --preset "$preset"
    ready+=("$preset")
done
[ ${#ready[@]} -gt 0 ] || { echo "no preset to test" >&2; exit 1; }
cmake -S . -B "$load_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

# In a process group of its own, so that the build stops with this script.
setsid bash -c 'while :; do
        "$@" cmake --build '"$load_build"' --target clean >/dev/null
        "$@" cmake --build '"$load_build"' -j'"$jobs"' >/dev/null
    done' load "${pin[@]}" &
load=$!
trap 'kill -- -$load 2>/dev/null || true; rm -f "$results"' EXIT
echo "building $load_build/ with -j$jobs${cpus:+ on cores $cpus} beside the tests of: ${ready[*]}"
# The build's first minute: the load average climbs to what it keeps.
sleep 60

for run in $(seq "$runs"); do
    for preset in "${ready[@]}"; do
        case $preset in default) tree=build ;; *) tree=build-$preset ;; esac
        before=$(cut -d' ' -f1 /proc/loadavg)
        echo "== run $run of $runs, preset $preset (load average $(cut -d' ' -f1-3 /proc/loadavg))"
        out=$(mktemp)
        "${pin[@]}" ctest --test-dir "$tree" -L "$(label_of "$preset")" --output-on-failure 2>&1 |
            tee "$out" || true
        after=$(cut -d' ' -f1 /proc/loadavg)
        # "  3/12 Test #324: e2e_letterbox ......   Passed    6.59 sec"
        awk -v p="$preset" -v b="$before" -v a="$after" '
            / Test +#[0-9]+: / {
                name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
                print p, name, ($0 ~ / Passed /) ? 1 : 0, b, a }' "$out" >>"$results"
        rm -f "$out"
    done
done

cores=${cpus:-all $jobs}
echo
echo "| test | runs | passes | load | cores |"
echo "|---|---|---|---|---|"
awk -v cores="$cores" '
    { key = $1 " " $2; runs[key]++; passes[key] += $3
      lo = $4 < $5 ? $4 : $5; hi = $4 > $5 ? $4 : $5
      if (!(key in min) || lo < min[key]) min[key] = lo
      if (!(key in max) || hi > max[key]) max[key] = hi
      if (!(key in seen)) { order[++n] = key; seen[key] = 1 } }
    END { for (i = 1; i <= n; i++) { k = order[i]; split(k, f, " ")
            printf "| %s (%s) | %d | %d | %.0f-%.0f | %s |\n", f[2], f[1], runs[k], passes[k], min[k], max[k], cores
            total += runs[k]; good += passes[k] }
          printf "\n%d of %d test runs passed\n", good, total
          exit good != total }' "$results"
