#pragma once
// The program's start-up and exit lists.
//
// Nothing in the libraries builds globals with side effects before main. Each
// module exports `void <Module>Startup()` that builds its globals, makes its
// registrations and pushes its teardown onto the exit list with
// StartupRegisterExit. The client's main module runs one explicit list of those
// start-up functions in module order; exit runs the exit list in reverse.

using StartupProc = void (*)();

struct StartupModule {
    const char* name;  // the module, as its folder names it: "Core/Platform/Common/Log"
    StartupProc proc;
};

// Runs each module's start-up in order, skipping null entries.
void StartupRunList(const StartupModule* modules, unsigned count);

// Appends a teardown to the exit list (runs in reverse order of registration).
void StartupRegisterExit(StartupProc teardown);

// Runs and empties the exit list, last registered first.
void StartupRunExitList();

// The number of teardowns on the exit list: a mark that a part of the
// program (a test, a tool's sub-run) takes before it starts modules.
unsigned StartupExitMark();
// Runs the teardowns registered after the mark, last registered first, and
// leaves the earlier ones on the list.
void StartupRunExitListAfter(unsigned mark);

// After the start-up list has run the registries are sealed: registration
// functions check StartupIsSealed() and refuse late registrations.
void StartupSeal();
bool StartupIsSealed();
