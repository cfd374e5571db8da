# The board simulator mounted on a temporary folder with a sample cartridge, for the board-free
# demo and the README's pictures. Source this file; the tools must be built in the given folder.

# demo_board_start BUILD_DIR GBA: GBA 1 inserts the sample GBA cartridge, else the GB one.
# Sets DEMO_BOARD (the mounted folder) once the board answers.
demo_board_start() {
  local build=$1 gba=$2
  DEMO_DIR=$(mktemp -d "${TMPDIR:-/tmp}/morquil-demo.XXXXXX")
  DEMO_BOARD="$DEMO_DIR/board"
  mkdir "$DEMO_BOARD"
  "$build/bin/morquil-sample-carts" "$DEMO_DIR"
  local cart=(--gb-cart "flash,$DEMO_DIR/sample_gb.gb,32768")
  if [ "$gba" = 1 ]; then
    cart=(--gba-cart "$DEMO_DIR/sample_gba.gba,flash128k")
  fi
  # The simulator runs until its standard input sends "quit" or ends: keep a writer open on it.
  mkfifo "$DEMO_DIR/control"
  "$build/bin/morquil-boardsim" "$DEMO_BOARD" --erase-ms 2000 "${cart[@]}" \
    <"$DEMO_DIR/control" >"$DEMO_DIR/boardsim.log" 2>&1 &
  DEMO_SIM_PID=$!
  exec {DEMO_CONTROL}>"$DEMO_DIR/control"
  local _
  for _ in $(seq 100); do
    if [ -e "$DEMO_BOARD/KLOMAPSY.DMP" ]; then
      return 0
    fi
    kill -0 "$DEMO_SIM_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "The board simulator did not mount on $DEMO_BOARD:" >&2
  cat "$DEMO_DIR/boardsim.log" >&2
  return 1
}

# Unmounts the simulator and removes the temporary folder; does nothing when none was started.
demo_board_stop() {
  [ -n "${DEMO_DIR:-}" ] || return 0
  if [ -n "${DEMO_CONTROL:-}" ]; then
    echo quit >&"$DEMO_CONTROL" 2>/dev/null || true
    exec {DEMO_CONTROL}>&-
    DEMO_CONTROL=
  fi
  wait "$DEMO_SIM_PID" 2>/dev/null || true
  if mountpoint -q "$DEMO_BOARD"; then
    fusermount3 -u "$DEMO_BOARD" || { echo "Could not unmount $DEMO_BOARD" >&2; return 1; }
  fi
  rm -rf "$DEMO_DIR"
  DEMO_DIR=
}
