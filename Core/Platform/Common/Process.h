#pragma once
// Starting other programs: always with an argument vector, never through a
// shell, so that no argument is ever read as a command.
//
// Nothing here allocates from the heap (the start, the waits and the kill use
// system calls and the caller's memory only), so a crash handler may start
// its reporter with it.

#include <cstdint>

#include "Core/Platform/Common/Handle.h"

constexpr uint32_t PROCESS_WAIT_INFINITE = 0xFFFFFFFF;
// Descriptors a child may be given besides its standard ones.
constexpr unsigned PROCESS_KEEP_MAX = 8;

// A started child process. Its owner collects it: a child still running when
// the holder goes is killed and collected, so that none is left behind.
class CProcess {
public:
    constexpr CProcess() = default;
    ~CProcess() { Kill(); }
    CProcess(CProcess&& other) noexcept;
    CProcess& operator=(CProcess&& other) noexcept;
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    bool IsValid() const { return m_pid > 0; }
    // The system's id of the child; 0 when none is held.
    int GetId() const { return m_pid; }

    // Waits at most the given milliseconds (PROCESS_WAIT_INFINITE: without
    // limit) for the child to end and collects it. True when it ended, with
    // its exit code (-1 when a signal ended it). False on time-out (the child
    // runs on and is still held) or when no child is held.
    bool Wait(uint32_t milliseconds, int* exitCode);
    // Ends the child at once (SIGKILL) and collects it; nothing when none is held.
    void Kill();
    // Lets the child run on unowned; the platform collects it when it ends.
    void Detach();

private:
    friend bool ProcessSpawn(const char*, const char* const*, const int*, unsigned, CProcess*);
    friend bool ProcessSpawnStdio(const char*, const char* const*, const int*, CProcess*);
    void Reset();

    int m_pid = 0;
    CFd m_watch;  // readable once the child has ended (a pidfd); -1 when the system has none
};

// Starts the program (looked up in PATH when its name holds no '/') with the
// arguments (argv[0] first, null-terminated). The child gets the standard
// descriptors and the keepCount descriptors of keepFds (at most
// PROCESS_KEEP_MAX) under the same numbers; every other descriptor of this
// program is close-on-exec. It starts with no signal blocked and every signal
// at its default action, whatever the calling thread had. A child the holder
// already had is killed first. False when it could not be started.
bool ProcessSpawn(const char* program, const char* const* argv, const int* keepFds, unsigned keepCount,
                  CProcess* process);

// Starts the program like ProcessSpawn with its standard input, output and
// error taken from stdio[0..2] (a pipe's end or a file; -1 keeps this
// program's own) and no other descriptor. Unlike ProcessSpawn it allocates,
// so it is not for a crash handler.
bool ProcessSpawnStdio(const char* program, const char* const* argv, const int* stdio, CProcess* process);

// Starts the program like ProcessSpawn, keeping no descriptor, and does not
// wait for it; the platform collects its exit status. False when it could not
// be started.
bool ProcessSpawnDetached(const char* program, const char* const* argv);

// A pipe whose ends are closed on exec (ProcessSpawnStdio hands the child
// the ends it names). False when the system has no descriptors left.
bool ProcessCreatePipe(CFd* readEnd, CFd* writeEnd);

// Ends this process at once with the exit code: no exit list, no destructors
// and no buffered output, for a refusal that must not run the client's
// teardown.
[[noreturn]] void ProcessExitNow(int code);

// This process's id.
uint32_t ProcessGetCurrentId();
