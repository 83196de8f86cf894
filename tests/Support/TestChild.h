#pragma once
// Child programs for tests that need a real process: the test program started
// again with TEST_CHILD_ARGUMENT and a child's name runs that child's entry
// instead of its tests, and ends with the entry's answer as its exit code.
//
//   TEST_CHILD(PrintsItsArguments) { ...; return 0; }
//   const std::vector<std::string> args = TestChildArguments("PrintsItsArguments", {"x"});

#include <string>
#include <vector>

constexpr char TEST_CHILD_ARGUMENT[] = "--vl-test-child";

using TestChildEntry = int (*)(int argc, char** argv);

struct TestChildRecord {
    const char* name;
    TestChildEntry entry;
    TestChildRecord* next;
};

// Adds the child to the program's list (from a static initialiser).
bool TestChildRegister(TestChildRecord* record);
// Runs the named child with the arguments that follow its name (argv[0] is
// the name); 127 when the program has no child of that name.
int TestChildRun(const char* name, int argc, char** argv);

// The running test program's own path.
std::string TestProgramPath();
// {program, TEST_CHILD_ARGUMENT, name, extra...}: the argument vector that
// starts the named child of this program.
std::vector<std::string> TestChildArguments(const std::string& name, const std::vector<std::string>& extra = {});

#define TEST_CHILD(name)                                                         \
    static int TestChild_##name(int argc, char** argv);                         \
    static TestChildRecord s_testChildRecord_##name = {#name, TestChild_##name, \
                                                       nullptr};                 \
    [[maybe_unused]] static const bool s_testChildAdded_##name =                \
        TestChildRegister(&s_testChildRecord_##name);                           \
    static int TestChild_##name([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
