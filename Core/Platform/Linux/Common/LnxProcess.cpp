#include "Core/Platform/Common/Process.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

extern char** environ;

namespace {

// Collects the child's exit status, so that it leaves no zombie behind.
void* Reap(void* argument) {
    // Like every thread of the program, a stack for the report of a fault.
    void* signalStack = ErrorSignalStackInstall();
    const pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(argument));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ErrorSignalStackRemove(signalStack);
    return nullptr;
}

}  // namespace

bool ProcessSpawnDetached(const char* program, const char* const* argv) {
    ASSERT(program);
    ASSERT(argv && argv[0]);
    if (!program || !argv || !argv[0])
        return false;
    pid_t pid = 0;
    // posix_spawn takes the vector without const for C's sake; it does not
    // write to it.
    if (posix_spawnp(&pid, program, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t reaper;
    if (pthread_create(&reaper, &attributes, Reap, reinterpret_cast<void*>(static_cast<intptr_t>(pid))) != 0)
        Reap(reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
    pthread_attr_destroy(&attributes);
    return true;
}
