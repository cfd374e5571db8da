/*
 * Runs scripts through the fixture's VM, whose run takes a source and an optional entry name and
 * gathers each print and error report into logLines. The tests check how print cuts long text,
 * that call_script_function leaves the VM stack as it found it whether the call works, throws or
 * finds no entry, how a missing entry is reported, how the context and integers reach the entry
 * point, which standard library names a script can see, and that a VM built without a worker takes
 * output and errors without a listener.
 */
#include "script_vm_fixture.h"

using ScriptHostTest = ScriptVmTest;

TEST_F(ScriptHostTest, PrintCutsAt1023CharactersAndAddsNoLineBreak)
{
    // 1500 digits are built but only the first 1023 reach the log, and each print gives exactly
    // one log line with its own newlines kept and none added.
    ASSERT_GE(run("function entry(ctx, a, b) {\n"
                  "  local s = \"\";\n"
                  "  for (local i = 0; i < 1500; i++) s += (i % 10).tostring();\n"
                  "  print(s);\n"
                  "  print(\"one\\ntwo\\n\");\n"
                  "}\n"),
              0);
    ASSERT_EQ(logLines.size(), 2);
    QString expected;
    for (int i = 0; i < 1023; ++i)
        expected += QChar('0' + i % 10);
    EXPECT_EQ(logLines[0], expected);
    EXPECT_EQ(logLines[1], "one\ntwo\n");
}

TEST_F(ScriptHostTest, StackTopIsUnchangedAfterEveryKindOfCall)
{
    run("function good(ctx, a, b) { return a + b; }\n"
        "function bad(ctx, a, b) { throw \"boom\"; }\n",
        "good");
    // Taken after the first run, so any value a good, throwing or missing-entry call leaves behind
    // would show as a changed top.
    const SQInteger top = sq_gettop(vm);
    struct Case {
        const char *entry;
        bool succeeds;
    } cases[] = {{"good", true}, {"bad", false}, {"missing", false}};
    for (const Case &c : cases) {
        const int result = call_script_function(vm, c.entry, &worker, 2, 1, 2);
        EXPECT_EQ(result >= 0, c.succeeds) << c.entry;
        EXPECT_EQ(sq_gettop(vm), top) << c.entry;
    }
}

TEST_F(ScriptHostTest, MissingEntryPointReturnsMinusOneAndLogsNothing)
{
    // The source defines no cpu_dump, so -1 with an empty log means a missing entry is reported
    // only through the return value.
    EXPECT_EQ(run("x <- 1;", "cpu_dump"), -1);
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(ScriptHostTest, EntryPointReceivesContextAndIntegersInOrder)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, "probe", -1);
    // probe gets the worker from its context argument and reads slots 3 and 4, the two integers
    // after the receiver and ctx, then logs them.
    sq_newclosure(vm, [](HSQUIRRELVM v) -> SQInteger {
        FamicomThread *worker = nullptr;
        SQInteger a = 0, b = 0;
        if (get_context_arg(v, &worker) < 0)
            return -1;
        sq_getinteger(v, 3, &a);
        sq_getinteger(v, 4, &b);
        emit worker->log(QString("%1 %2").arg(a).arg(b));
        return 0;
    }, 0);
    // Index -3 is the root table below the key and the closure; the pop then drops that table.
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
    const std::string source = "function entry(ctx, a, b) { probe(ctx, a, b); }";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, source.c_str(), SQInteger(source.size()), "t", SQTrue)));
    sq_pushroottable(vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue)));
    sq_pop(vm, 1);
    // -7 and 0x7FFFFFFF show that the sign and the full 32-bit range both reach the script.
    EXPECT_GE(call_script_function(vm, "entry", &worker, 2, -7, 0x7FFFFFFF), 0);
    EXPECT_EQ(logLines, QStringList{"-7 2147483647"});
}

TEST_F(ScriptHostTest, OnlyTheIoLibraryIsOffered)
{
    ASSERT_GE(run("function entry(ctx, a, b) {\n"
                  "  print(format_probe());\n"
                  "}\n"
                  "function format_probe() {\n"
                  "  local names = [\"dofile\", \"loadfile\", \"file\", \"sqrt\", \"blob\", \"getenv\", \"regexp\"];\n"
                  "  local seen = \"\";\n"
                  "  foreach (n in names) if (getroottable().rawin(n)) seen += n + \" \";\n"
                  "  return seen;\n"
                  "}\n"),
              0);
    // Of the probed names only dofile, loadfile and file are present, so none of sqrt, blob,
    // getenv or regexp is registered.
    EXPECT_EQ(logLines, QStringList{"dofile loadfile file "});
}

TEST(ScriptHostNullWorker, OutputGoesNowhere)
{
    HSQUIRRELVM vm = create_script_vm(nullptr);
    ASSERT_NE(vm, nullptr);
    const std::string source = "print(\"nobody listens\"); throw \"nor here\";";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, source.c_str(), SQInteger(source.size()), "t", SQTrue)));
    sq_pushroottable(vm);
    EXPECT_TRUE(SQ_FAILED(sq_call(vm, 1, SQFalse, SQTrue)));
    // Drops whatever the failed call left above the root table, then pops the table so the VM
    // closes with an empty stack.
    sq_settop(vm, 1);
    sq_pop(vm, 1);
    sq_close(vm);
}
