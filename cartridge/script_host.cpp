#include "script_host.h"

#include "famicom_thread.h"
#include "script_stop.h"

#include <QObject>

#include <sqstdaux.h>
#include <sqstdio.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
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
    if (SQ_FAILED(sq_compilebuffer(vm, text.data() + start, SQInteger(text.size() - start), path, SQTrue)))
        return ScriptFileRun::Failed;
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

SQInteger get_context_arg(HSQUIRRELVM vm, FamicomThread **out)
{
    SQUserPointer pointer = nullptr;
    const SQRESULT r = sq_getuserpointer(vm, 2, &pointer);
    if (SQ_FAILED(r))
        return sq_throwerror(vm, "1st argument must be d (userpointer)");
    *out = static_cast<FamicomThread *>(pointer);
    return r;
}
