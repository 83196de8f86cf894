// SDL belongs to the reporter process: the client program does not map it,
// and the reporter finds every entry its dialog calls.

#include "Engine/Error/Linux/ErrLinuxSdl.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "Core/Platform/Common/Process.h"

namespace {

// The libraries the dynamic loader maps for the program, as it lists them
// when told to trace them instead of running it.
std::string LoadedLibraries(const char* program) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return "";
    CFd read(ends[0]);
    CFd write(ends[1]);
    const CFd savedOut(dup(STDOUT_FILENO));
    fflush(stdout);
    dup2(write.Get(), STDOUT_FILENO);
    setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
    const char* const argv[] = {program, nullptr};
    CProcess child;
    const bool started = ProcessSpawn(program, argv, nullptr, 0, &child);
    unsetenv("LD_TRACE_LOADED_OBJECTS");
    dup2(savedOut.Get(), STDOUT_FILENO);
    write.Reset();
    std::string listed;
    char piece[4096];
    for (ssize_t got; started && (got = ::read(read.Get(), piece, sizeof(piece))) > 0;)
        listed.append(piece, static_cast<size_t>(got));
    int code = -1;
    child.Wait(PROCESS_WAIT_INFINITE, &code);
    return listed;
}

}  // namespace

TEST(ErrLinuxSdl, TheClientDoesNotLoadSdlAndTheReporterFindsItsEntries) {
    const std::string listed = LoadedLibraries(VL2_PROGRAM);
    EXPECT_NE(listed.find("libc.so"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("libSDL2"), std::string::npos) << listed;
    EXPECT_NE(CrashSdlLoad(), nullptr);
}
