#!/usr/bin/env bash
# Installs what is missing, builds, prepares the program folder build/program
# and starts Sotra from it.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel
cmake --install build --prefix build/program >/dev/null
[ -f build/program/Options.ini ] || cp build/basedata/Options.ini build/program/Options.ini
exec build/program/Sotra "$@"
