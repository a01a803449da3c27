#!/usr/bin/env bash
# Installs the Debian packages Gorvald needs that are not installed yet.
#   scripts/deps.sh build   the compiler, CMake and the libraries
#   scripts/deps.sh test    the above, and what the tests and benchmarks use
#                           (clang for the second compiler's build)
set -euo pipefail

build_packages=(g++ cmake ninja-build pkg-config libsdl2-dev libcairo2-dev fonts-dejavu-core
                libgtest-dev libgmock-dev libbenchmark-dev)
test_packages=(clang xvfb xauth xdotool x11-utils imagemagick sox desktop-file-utils appstream)

wanted=("${build_packages[@]}")
if [ "${1:-build}" = test ]; then
    wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
