// The crash handler works without the heap: while it reports, every heap
// scheme allocation fails and the C library's allocator is not called, and
// the report, the dump and the mail still come out whole.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeMemScheme.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDump.h"
#include "tests/Peers/SmtpPeer.h"
#include "tests/Support/TestMallocCount.h"
#include "tests/Support/TestDataHome.h"

namespace {

std::atomic<bool> s_failHeap;
std::atomic<unsigned> s_heapAttempts;

bool Refuse() {
    if (!s_failHeap.load(std::memory_order_relaxed))
        return false;
    s_heapAttempts.fetch_add(1, std::memory_order_relaxed);
    return true;
}

}  // namespace


namespace {

// The heap scheme in use, with every allocation refused while the switch is on.
const ExeMemScheme* s_inner;
ExeMemScheme s_failing;

void* FailingAlloc(size_t bytes) { return Refuse() ? nullptr : s_inner->Alloc(bytes); }
void* FailingRealloc(void* block, size_t bytes, bool inPlaceOnly) {
    return Refuse() ? nullptr : s_inner->Realloc(block, bytes, inPlaceOnly);
}

void InstallFailingScheme() {
    MemSelectHeapScheme();
    s_inner = ExeMemSchemeGet(EXE_MEM_SCHEME_HEAP);
    s_failing = *s_inner;
    s_failing.name = "failing";
    s_failing.Alloc = FailingAlloc;
    s_failing.Realloc = FailingRealloc;
    ExeMemSchemeSwap(&s_failing);
}

std::string s_notePath;

// Runs the crash handler with the heap scheme refusing, then notes how many
// allocations it tried of the scheme and of the C library.
bool HandlerWithoutHeap(ErrorRecord* record) {
    const uint64_t before = TestMallocCount();
    s_failHeap.store(true);
    const bool answer = CrashHandler(record);
    s_failHeap.store(false);
    // Inside the fault's signal handler: the note allocates nothing either.
    char note[64];
    const int length = std::snprintf(note, sizeof note, "attempts=%u malloc=%llu;", s_heapAttempts.load(),
                                     static_cast<unsigned long long>(TestMallocCount() - before));
    const int fd = open(s_notePath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    [[maybe_unused]] ssize_t wrote = write(fd, note, static_cast<size_t>(length));
    close(fd);
    return answer;
}

class ErrLinuxNoHeapDeathTest : public TestDataHome {
protected:
    std::string Note() {
        std::ifstream in(s_notePath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

void FailWithoutHeap(uint32_t flags, const std::string& server) {
    ErrorInstallExceptionFilter();
    ErrorInstallRuntimeHandlers();
    InstallFailingScheme();
    ErrorSetHandler(HandlerWithoutHeap, CrashLogErrorLine, 2, 0);
    CrashSetFlags(flags);
    CrashSetReporterProgram(VL_CRASH_REPORTER);
    CrashSetReportServer(server.c_str());
    volatile int* volatile target = reinterpret_cast<int*>(24);
    *target = 1;
}

}  // namespace

TEST_F(ErrLinuxNoHeapDeathTest, ReportDumpAndMailNeedNoHeap) {
    s_notePath = m_root + "/note";
    CSmtpPeer peer;
    const std::string server = peer.Server();
    for (const uint32_t flags : {CRASH_FLAG_SILENT, CRASH_FLAG_SEND_AT_ONCE}) {
        SCOPED_TRACE(flags);
        std::filesystem::remove(ReportLogPath());
        std::filesystem::remove(s_notePath);
        EXPECT_EXIT(FailWithoutHeap(flags, server), testing::ExitedWithCode(1), "");
        EXPECT_EQ(Note(), "attempts=0 malloc=0;");
        const std::string log = ReadReportLog();
        EXPECT_NE(log.find("Memory at address 00000018 could not be written"), std::string::npos);
        EXPECT_NE(log.find("*--> Memory Category Usage (Exclusive) <--*"), std::string::npos);
        EXPECT_NE(log.find("*--> Stack <--*"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(m_root + "/Vorlane 2/Crash.dmp"));
        if (flags == CRASH_FLAG_SEND_AT_ONCE) {
            CSmtpPeer::Session session;
            ASSERT_TRUE(peer.WaitSession(&session, 10000));
            EXPECT_NE(session.data.find("Memory at address 00000018 could not be written"), std::string::npos);
            EXPECT_TRUE(session.quit);
        }
    }
    if (!TestMallocCountAvailable())
        GTEST_SKIP() << "the C library heap is the sanitizer's here; only the heap scheme was checked";
}
