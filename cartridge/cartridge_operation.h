// The script work of one cartridge operation: a VM of its own, the operation's natives, the
// mapper script's entry points and the flash erase waits.
#pragma once

#include <squirrel.h>

class FamicomThread;

// Runs the operation's script in a new VM; true when the script work succeeded.
bool script_dump_execute(FamicomThread *worker);

// Loads the script file into `vm` and calls the operation's entry points; true when the last
// entry point called succeeded (and, with checkType, the write was read back: the worker's
// verifyMismatchAt tells whether it matched). False at once when the script's erase failed, or when
// Cancel came or the board stopped answering during an erase wait.
bool dump_core(HSQUIRRELVM vm, FamicomThread *worker);
