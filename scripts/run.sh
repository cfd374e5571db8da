#!/usr/bin/env bash
# Set-up, build and start the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORQUIL_TESTS=OFF
cmake --build "$build" --target morquil mapper_scripts
exec "$build/bin/morquil" "$@"
