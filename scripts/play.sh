#!/usr/bin/env bash
# Installs what is missing, builds Gorvald and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
# The game alone: no test or benchmark is built before it starts. (The
# default preset turns them on again for scripts/test.sh.)
cmake --preset default -DGORVALD_TESTS=OFF -DGORVALD_BENCH=OFF >/dev/null
cmake --build --preset default --target gorvald
exec build/gorvald
