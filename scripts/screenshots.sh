#!/usr/bin/env bash
# Takes the README's pictures of the window into docs/, offscreen: one per tab, and the GB tab
# after Info and a Dump of the demo's sample cartridge on the mounted board simulator.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=build-demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORQUIL_TESTS=ON
cmake --build "$build" --target morquil-screenshots mapper_scripts morquil-boardsim morquil-sample-carts
export QT_QPA_PLATFORM=offscreen
"$build/bin/morquil-screenshots" docs
source scripts/demo_board.sh
trap demo_board_stop EXIT
demo_board_start "$build" 0
MORQUIL_EXTRA_DRIVES="$DEMO_BOARD" "$build/bin/morquil-screenshots" docs --info-and-dump
