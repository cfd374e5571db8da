#include "script_host.h"

#include "famicom_thread.h"
#include "script_stop.h"

#include <QObject>

#include <sqstdaux.h>
#include <sqstdio.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <pthread.h>
#include <string>

namespace {
constexpr SQInteger kInitialStackSize = 1024;
// Characters of formatted text that one print callback passes on; the rest is cut.
constexpr size_t kPrintCapacity = 1023;
} // namespace

HSQUIRRELVM create_script_vm(FamicomThread *worker)
{
    HSQUIRRELVM vm = sq_open(kInitialStackSize);
    if (!vm)
        return nullptr;
    if (worker)
        sq_setforeignptr(vm, worker);
    SQPRINTFUNCTION print = worker ? script_print : script_print_null;
    sq_setprintfunc(vm, print, print);
    sq_pushroottable(vm);
    sqstd_seterrorhandlers(vm);
    sqstd_register_iolib(vm);
    sq_setnativedebughook(vm, script_call_hook);
    return vm;
}

void close_script_vm(HSQUIRRELVM vm)
{
    if (script_vm_stopped(vm))
        return;
    sq_pop(vm, 1);
    sq_close(vm);
}

void script_print(HSQUIRRELVM vm, const SQChar *format, ...)
{
    SQChar text[kPrintCapacity + 1] = {};
    auto *worker = static_cast<FamicomThread *>(sq_getforeignptr(vm));
    // After Cancel the run ends with its own line; the report of the script's stop would bury it.
    if (worker && worker->cancelFlag.loadRelaxed() == 1)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (worker)
        emit worker->log(QString::fromUtf8(text));
}

void script_print_null(HSQUIRRELVM, const SQChar *, ...)
{
}

namespace {

// sq_call under the worker's ScriptStop (a plain sq_call without a worker). Negative when the call
// failed or was stopped; a stopped VM is left alone for good.
SQRESULT guarded_call(HSQUIRRELVM vm, SQInteger params, bool *stopped)
{
    auto *worker = static_cast<FamicomThread *>(sq_getforeignptr(vm));
    *stopped = false;
    if (!worker)
        return sq_call(vm, params, SQFalse, SQTrue);
    SQRESULT result = SQ_ERROR;
    const ScriptCallEnd end = worker->scriptStop.call(vm, params, &result);
    if (end == ScriptCallEnd::TooDeep) {
        emit worker->log(QObject::tr("The script nested its calls deeper than %1 levels and was stopped.")
                             .arg(kMaxScriptCallDepth));
    }
    *stopped = script_vm_stopped(vm);
    return end == ScriptCallEnd::Returned ? result : SQ_ERROR;
}


// Stack left free below the compiler's deepest point: far more than it takes between two characters
// read, and room for whatever runs when the input has ended.
constexpr uintptr_t kCompilerStackMargin = 256 * 1024;

// The script's bytes for the compiler, one per call as sq_compilebuffer feeds them, except that the
// input ends as soon as the compiler's recursion has come down to `stackFloor`: it then fails as on a
// script cut short, instead of overflowing the stack.
struct GuardedSource {
    const char *next;
    const char *end;
    uintptr_t stackFloor;
    bool cut = false;
};

SQInteger read_guarded(SQUserPointer user)
{
    auto *source = static_cast<GuardedSource *>(user);
    if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < source->stackFloor)
        source->cut = true;
    if (source->cut || source->next == source->end)
        return 0;
    return *source->next++;
}

// The lowest address that this thread's stack may grow to and still keep `margin` bytes free; 0 when
// the thread's stack is unknown.
uintptr_t stack_floor(uintptr_t margin)
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return 0;
    void *low = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
    pthread_attr_destroy(&attr);
    return known ? reinterpret_cast<uintptr_t>(low) + margin : 0;
}

} // namespace

ScriptFileRun run_script_file(HSQUIRRELVM vm, const char *path)
{
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file)
        return ScriptFileRun::Failed;
    if (text.size() >= 2 && (uint8_t(text[0]) | uint8_t(text[1]) << 8) == SQ_BYTECODE_STREAM_TAG)
        return ScriptFileRun::Compiled;
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // a UTF-8 byte order mark
    GuardedSource source{text.data() + start, text.data() + text.size(), stack_floor(kCompilerStackMargin)};
    if (SQ_FAILED(sq_compile(vm, read_guarded, &source, path, SQTrue)))
        return source.cut ? ScriptFileRun::TooDeep : ScriptFileRun::Failed;
    sq_push(vm, -2);
    bool stopped = false;
    const SQRESULT r = guarded_call(vm, 1, &stopped);
    if (!stopped)
        sq_pop(vm, 1); // the closure
    return SQ_SUCCEEDED(r) ? ScriptFileRun::Ran : ScriptFileRun::Failed;
}

void register_native(HSQUIRRELVM vm, const SQChar *name, SQFUNCTION function)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    sq_newclosure(vm, function, 0);
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
}

int call_script_function(HSQUIRRELVM vm, const SQChar *name, FamicomThread *context, int count, ...)
{
    const SQInteger top = sq_gettop(vm);
    int result = -1;
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    if (SQ_SUCCEEDED(sq_get(vm, -2))) {
        sq_pushroottable(vm);
        sq_pushuserpointer(vm, context);
        va_list args;
        va_start(args, count);
        for (int i = 0; i < count; ++i)
            sq_pushinteger(vm, va_arg(args, int));
        va_end(args);
        bool stopped = false;
        result = static_cast<int>(guarded_call(vm, count + 2, &stopped));
        if (stopped)
            return result;
    }
    sq_settop(vm, top);
    return result;
}

SQInteger script_global_integer(HSQUIRRELVM vm, const SQChar *name, SQInteger fallback)
{
    const SQInteger top = sq_gettop(vm);
    SQInteger value = fallback;
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    if (SQ_SUCCEEDED(sq_get(vm, -2)) && sq_gettype(vm, -1) == OT_INTEGER)
        sq_getinteger(vm, -1, &value);
    sq_settop(vm, top);
    return value;
}

SQInteger get_context_arg(HSQUIRRELVM vm, FamicomThread **out)
{
    SQUserPointer pointer = nullptr;
    const SQRESULT r = sq_getuserpointer(vm, 2, &pointer);
    if (SQ_FAILED(r))
        return sq_throwerror(vm, "1st argument must be d (userpointer)");
    *out = static_cast<FamicomThread *>(pointer);
    return r;
}
