#include "script_stop.h"

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <set>
#include <ucontext.h>
#include <unistd.h>

namespace {

enum JumpReason { kNoJump = 0, kCanceledJump = 1, kTooDeepJump = 2 };

// The guarded call running on this thread, read by the signal handler on the same thread.
thread_local sigjmp_buf *volatile activeJump = nullptr;
thread_local const QAtomicInt *volatile activeCancel = nullptr;

// Where the Squirrel library's code lies. A stop from the signal handler is taken only while the
// thread runs that code: never inside the C library (which may hold the allocator's lock) nor in
// ours. Squirrel itself takes no lock; what it leaves half done belongs to a VM never used again.
struct CodeRange {
    uintptr_t begin;
    uintptr_t end;
};
CodeRange squirrelCode[4];
int squirrelCodeCount = 0;

int findSquirrelCode(dl_phdr_info *info, size_t, void *known)
{
    const auto address = reinterpret_cast<uintptr_t>(known);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        holds = holds || (segment.p_type == PT_LOAD && address >= begin && address < begin + segment.p_memsz);
    }
    if (!holds)
        return 0;
    // Linked into the program itself, its code can't be told from ours: no stop from the handler.
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0')
        return 1;
    for (int i = 0; i < info->dlpi_phnum && squirrelCodeCount < 4; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
            squirrelCode[squirrelCodeCount++] = {begin, begin + segment.p_memsz};
        }
    }
    return 1;
}

uintptr_t interruptedAt(void *context)
{
    const auto *machine = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.pc);
#else
    (void)machine;
    return 0; // unknown here: only the hook and the natives stop a script
#endif
}

bool inSquirrelCode(uintptr_t address)
{
    for (int i = 0; i < squirrelCodeCount; ++i)
        if (address >= squirrelCode[i].begin && address < squirrelCode[i].end)
            return true;
    return false;
}

[[noreturn]] void jumpOut(JumpReason reason)
{
    sigjmp_buf *jump = activeJump;
    activeJump = nullptr;
    siglongjmp(*jump, reason);
}

void onStopSignal(int, siginfo_t *, void *context)
{
    const QAtomicInt *cancel = activeCancel;
    if (activeJump && cancel && cancel->loadRelaxed() == 1 && inSquirrelCode(interruptedAt(context)))
        jumpOut(kCanceledJump);
}

int stopSignal()
{
    return SIGRTMIN + 1;
}

void prepareOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        dl_iterate_phdr(findSquirrelCode, reinterpret_cast<void *>(&sq_open));
        struct sigaction action = {};
        action.sa_sigaction = onStopSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(stopSignal(), &action, nullptr);
    });
}

// Stopped VMs, kept reachable: their memory stays allocated, as the library can't free it safely.
std::mutex stoppedLock;
std::set<HSQUIRRELVM> &stoppedVms = *new std::set<HSQUIRRELVM>;

} // namespace

void ScriptStop::wake()
{
    std::lock_guard<std::mutex> lock(timerLock_);
    if (!timerLive_)
        return;
    // Again and again: a signal that came while the thread was outside the library's code is let pass.
    const itimerspec every20ms = {{0, 20000000}, {0, 1000000}};
    timer_settime(timer_, 0, &every20ms, nullptr);
}

ScriptCallEnd ScriptStop::call(HSQUIRRELVM vm, SQInteger params, SQRESULT *result)
{
    prepareOnce();
    if (cancel_.loadRelaxed() == 1) {
        sq_pop(vm, params);
        return ScriptCallEnd::Canceled;
    }
    {
        std::lock_guard<std::mutex> lock(timerLock_);
        sigevent toThisThread = {};
        toThisThread.sigev_notify = SIGEV_THREAD_ID;
        toThisThread.sigev_signo = stopSignal();
        toThisThread._sigev_un._tid = gettid();
        timerLive_ = timer_create(CLOCK_MONOTONIC, &toThisThread, &timer_) == 0;
    }
    // Cancel may have come before the timer existed.
    if (cancel_.loadRelaxed() == 1)
        wake();

    sigjmp_buf jump;
    const int reason = sigsetjmp(jump, 1);
    if (reason == kNoJump) {
        activeCancel = &cancel_;
        activeJump = &jump;
        *result = sq_call(vm, params, SQFalse, SQTrue);
    }
    activeJump = nullptr;
    activeCancel = nullptr;
    {
        std::lock_guard<std::mutex> lock(timerLock_);
        if (timerLive_)
            timer_delete(timer_);
        timerLive_ = false;
    }
    if (reason == kNoJump)
        return ScriptCallEnd::Returned;
    std::lock_guard<std::mutex> lock(stoppedLock);
    stoppedVms.insert(vm);
    return reason == kCanceledJump ? ScriptCallEnd::Canceled : ScriptCallEnd::TooDeep;
}

void script_call_hook(HSQUIRRELVM vm, SQInteger type, const SQChar *, SQInteger, const SQChar *)
{
    if (type != 'c' || !activeJump)
        return;
    SQStackInfos deepest;
    if (SQ_SUCCEEDED(sq_stackinfos(vm, kMaxScriptCallDepth, &deepest)))
        jumpOut(kTooDeepJump);
    const QAtomicInt *cancel = activeCancel;
    if (cancel && cancel->loadRelaxed() == 1)
        jumpOut(kCanceledJump);
}

bool script_vm_stopped(HSQUIRRELVM vm)
{
    std::lock_guard<std::mutex> lock(stoppedLock);
    return stoppedVms.count(vm) != 0;
}
