#!/usr/bin/env bash
# Installs what is missing, builds, and runs what exists of the main job on the embedded
# default. (The demo company database and the headless tool are still being built; until they
# land this builds the project and runs the fast checks of what is there.)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${IXO_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2
cd "$BUILD"
ctest -j2 -L common
