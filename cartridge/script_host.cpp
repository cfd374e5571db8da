#include "script_host.h"

#include "famicom_thread.h"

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
    return vm;
}

void script_print(HSQUIRRELVM vm, const SQChar *format, ...)
{
    SQChar text[kPrintCapacity + 1] = {};
    auto *worker = static_cast<FamicomThread *>(sq_getforeignptr(vm));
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
    const SQRESULT r = sq_call(vm, 1, SQFalse, SQTrue);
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
        result = static_cast<int>(sq_call(vm, count + 2, SQFalse, SQTrue));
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
