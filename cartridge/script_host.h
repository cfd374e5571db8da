// The thin layer between the cartridge worker and the Squirrel library: one VM per operation,
// script output routed into the worker's log, native registration and entry-point calls.
#pragma once

#include <squirrel.h>

class FamicomThread;

// A new VM (stack 1024) with the root table on its stack, the standard error handlers, the io
// library and the hook that lets the worker's Cancel and a runaway recursion stop a script (see
// script_stop.h). With a worker, print and error output go to its log; without one they are dropped.
// Returns nullptr when the library cannot create a VM.
HSQUIRRELVM create_script_vm(FamicomThread *worker);

// Drops the root table and closes the VM; leaves a VM that a stop cut off as it is.
void close_script_vm(HSQUIRRELVM vm);

// Print callbacks: the first emits one `log` line on the VM's worker (at most 1023 characters,
// passed unchanged; nothing once the worker was canceled), the second does nothing.
void script_print(HSQUIRRELVM vm, const SQChar *format, ...);
void script_print_null(HSQUIRRELVM vm, const SQChar *format, ...);

// How running a script file ended.
enum class ScriptFileRun {
    Ran,      // compiled from source and its top-level code ran
    Compiled, // a compiled (bytecode) file, refused unread
    TooDeep,  // nested deeper than the compiler's recursion finds room for on this thread's stack
    Failed,   // missing, unreadable, not compilable, or its top-level code failed
};

// Compiles the script source at `path` and runs its top-level code with the value on top of the
// stack as `this`, as sqstd_dofile does: compile and run-time errors reach the VM's error callback.
// Unlike it, never loads a compiled file: the library does not check one, and a damaged one can
// crash the program. The compiler recurses once per nesting level of the source: input that would
// take it past this thread's stack ends early as a compile error instead (TooDeep). The stack is as
// before, unless a stop cut the code off (script_vm_stopped).
ScriptFileRun run_script_file(HSQUIRRELVM vm, const char *path);

// Makes `function` callable from scripts as the global `name`. The stack top is unchanged.
void register_native(HSQUIRRELVM vm, const SQChar *name, SQFUNCTION function);

// Calls the global script function `name` with (context, the `count` ints). Returns 0 or more on
// success, negative on failure or a stop, -1 when `name` is not defined. The stack top is unchanged,
// unless a stop cut the call off (script_vm_stopped).
int call_script_function(HSQUIRRELVM vm, const SQChar *name, FamicomThread *context, int count, ...);

// The integer that the script's top-level code left in the global `name`; `fallback` when there is
// none. The stack top is unchanged.
SQInteger script_global_integer(HSQUIRRELVM vm, const SQChar *name, SQInteger fallback);

// Inside a native: stores the context argument (stack position 2) through `out` and returns 0 or
// more; otherwise raises "1st argument must be d (userpointer)" and returns a negative value.
SQInteger get_context_arg(HSQUIRRELVM vm, FamicomThread **out);
