#!/usr/bin/env bash
# Set-up, build and start the program.
#   scripts/run.sh [ARGS...]             the program, with the boards it finds
#   scripts/run.sh --demo [--gba] [ARGS...]
#                                        the program with a simulated board holding a sample GB
#                                        cartridge (MBC5 flash, battery RAM) or, with --gba, a sample
#                                        GBA cartridge; no hardware needed. The simulator is mounted
#                                        for this run only and unmounted when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."

demo=0
gba=0
args=()
for arg in "$@"; do
  case "$arg" in
    --demo) demo=1 ;;
    --gba) gba=1 ;;
    *) args+=("$arg") ;;
  esac
done
if [ "$gba" = 1 ] && [ "$demo" = 0 ]; then
  echo "--gba goes with --demo" >&2
  exit 2
fi

bash scripts/setup.sh
if [ "$demo" = 0 ]; then
  build=build
  # The README's Install steps configure this folder too, with cmake's default generator, which a
  # configure may not change: the generator is named only for a new folder.
  generator=(-G Ninja)
  if [ -f "$build/CMakeCache.txt" ]; then
    generator=()
  fi
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORQUIL_TESTS=OFF
  cmake --build "$build" --target morquil mapper_scripts
  exec "$build/bin/morquil" "${args[@]}"
fi

# The simulator and the sample cartridges come with the test tools: a build folder of their own.
build=build-demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORQUIL_TESTS=ON
cmake --build "$build" --target morquil mapper_scripts morquil-boardsim morquil-sample-carts
source scripts/demo_board.sh
trap demo_board_stop EXIT
demo_board_start "$build" "$gba"
status=0
# The simulated board takes the build's stand-in firmware, which no real board gets unasked.
MORQUIL_EXTRA_DRIVES="$DEMO_BOARD" MORQUIL_STAND_IN_FIRMWARE=1 "$build/bin/morquil" "${args[@]}" || status=$?
exit "$status"
