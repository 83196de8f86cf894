/*
 * Runs the debug-help functions against the live test process: a stack walk from a captured
 * context, reads across the end of a mapping, and lookups of the module that holds an address. The
 * walk test loads the helper before it asks for path, version or trace. WalkHere serves twice, as
 * a frame to walk from and as a known address inside the test program.
 */
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// noinline keeps a real frame and address for this function. The context is walked before the
// return, while the frame it describes is still live.
[[gnu::noinline]] unsigned WalkHere(ErrorThreadTrace* trace) {
    ucontext_t context;
    getcontext(&context);
    return DebugHelpStackWalk(&context, false, trace);
}

bool FindWalker(const DebugHelpModule& module, void* context) {
    // The flag is written only on a match, so it keeps the caller's false when no module path
    // fits.
    if (std::string(module.path).find("libunwind") == std::string::npos)
        return true;
    *static_cast<bool*>(context) = true;
    return false;
}

}  // namespace

TEST(ExeDebugHelp, WalksTheCallingThread) {
    ASSERT_TRUE(DebugHelpLoad());
    EXPECT_TRUE(DebugHelpIsLoaded());
    EXPECT_NE(std::string(DebugHelpGetPath()).find("libunwind"), std::string::npos);
    unsigned major = 0, minor = 0, build = 0, revision = 0;
    DebugHelpGetVersion(&major, &minor, &build, &revision);
    EXPECT_EQ(major, 1u);

    ErrorThreadTrace trace;
    const unsigned frames = WalkHere(&trace);
    ASSERT_GE(frames, 3u);
    EXPECT_EQ(trace.frameCount, frames);
    // Frames must chain: each return address is the pc of the next frame, and callers lie higher
    // on a stack that grows down.
    for (unsigned i = 0; i + 1 < frames; ++i) {
        EXPECT_EQ(trace.frames[i].returnAddress, trace.frames[i + 1].pc) << i;
        EXPECT_LE(trace.frames[i].frame, trace.frames[i + 1].frame) << i;
    }
    EXPECT_EQ(DebugHelpStackWalk(nullptr, false, &trace), 0u);
}

TEST(ExeDebugHelp, ReadsOnlyWhatIsMapped) {
    const long page = sysconf(_SC_PAGESIZE);
    // Two pages, the second taken away again.
    uint8_t* pages = static_cast<uint8_t*>(
        mmap(nullptr, static_cast<size_t>(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    munmap(pages + page, static_cast<size_t>(page));
    pages[page - 1] = 0x5A;
    uint8_t byte = 0;
    EXPECT_TRUE(DebugHelpReadMemory(reinterpret_cast<uintptr_t>(pages + page - 1), &byte, 1));
    EXPECT_EQ(byte, 0x5A);
    uint8_t two[2];
    // The second byte would come from the unmapped page, so the whole read must fail. A length of
    // zero succeeds even at address 16.
    EXPECT_FALSE(DebugHelpReadMemory(reinterpret_cast<uintptr_t>(pages + page - 1), two, 2));
    EXPECT_FALSE(DebugHelpReadMemory(16, &byte, 1));
    EXPECT_TRUE(DebugHelpReadMemory(16, &byte, 0));
    munmap(pages, static_cast<size_t>(page));
}

TEST(ExeDebugHelp, FindsTheModuleOfAnAddress) {
    char path[4096];
    uintptr_t base = 0;
    bool isExecutable = false;
    ASSERT_TRUE(DebugHelpFindModule(reinterpret_cast<uintptr_t>(&WalkHere), path, sizeof(path), &base,
                                    &isExecutable));
    EXPECT_TRUE(isExecutable);
    EXPECT_EQ(base, DebugHelpGetProgramBase());
    EXPECT_STREQ(path, DebugHelpGetProgramPath());

    ASSERT_TRUE(DebugHelpFindModule(reinterpret_cast<uintptr_t>(&getpid), path, sizeof(path), &base, &isExecutable));
    EXPECT_FALSE(isExecutable);
    EXPECT_NE(std::string(path).find("libc.so"), std::string::npos);
    EXPECT_FALSE(DebugHelpFindModule(16, path, sizeof(path), &base, &isExecutable));

    bool walkerListed = false;
    DebugHelpForEachModule(FindWalker, &walkerListed);
    EXPECT_TRUE(walkerListed);
}
