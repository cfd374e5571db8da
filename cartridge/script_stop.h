// Ending a mapper script while it runs. Squirrel 3.1 has no way to abort a running VM, so a script
// that loops without calling anything, or recurses without end, would hold the worker (and the
// window that waits for it) for ever. A guarded call can be cut off at any point of the script;
// the VM is then left as it stood and never touched again: closing it could crash the library.
#pragma once

#include <QAtomicInt>
#include <squirrel.h>

#include <ctime>
#include <mutex>

// Deepest nesting of script calls; a script that goes deeper is stopped as runaway recursion.
constexpr SQInteger kMaxScriptCallDepth = 10000;

enum class ScriptCallEnd {
    Returned, // the call came back by itself, with or without an error
    Canceled, // the flag was set: stopped where the script stood, or not started
    TooDeep,  // stopped at a call deeper than kMaxScriptCallDepth
};

// One per worker: the worker's cancel flag asks for a stop, and wake() makes it happen.
class ScriptStop {
public:
    explicit ScriptStop(const QAtomicInt &cancel) : cancel_(cancel) {}
    ScriptStop(const ScriptStop &) = delete;
    ScriptStop &operator=(const ScriptStop &) = delete;

    // Any thread, once the flag is set: the running guarded call ends within a few tens of
    // milliseconds, also in a loop that calls nothing.
    void wake();

    // Worker thread: sq_call (no return value kept, errors raised) of the closure below `params`
    // arguments on top of vm's stack, which must have script_call_hook installed. *result gets
    // sq_call's result when the call returned. After any other end the VM is stopped for good.
    ScriptCallEnd call(HSQUIRRELVM vm, SQInteger params, SQRESULT *result);

private:
    const QAtomicInt &cancel_;
    std::mutex timerLock_; // the timer exists only while a guarded call runs
    timer_t timer_{};
    bool timerLive_ = false;
};

// The VM's debug hook: looks at the call depth and the cancel flag at every script call.
void script_call_hook(HSQUIRRELVM vm, SQInteger type, const SQChar *source, SQInteger line, const SQChar *function);

// True once a guarded call on vm was cut off: vm must not be used or closed any more.
bool script_vm_stopped(HSQUIRRELVM vm);
