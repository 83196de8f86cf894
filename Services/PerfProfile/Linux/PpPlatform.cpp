// The profiler's system layer on Linux.
//
// Sampling another thread: the sampler posts a request {thread, buffer} and
// sends that thread a real-time signal; the handler, running on the target
// with its interrupted context, walks the stack into the buffer and marks
// the request done. A request the target never answers in time is taken
// back, and a late handler then finds it gone and writes nothing.

#define UNW_LOCAL_ONLY
#include "Services/PerfProfile/Linux/PpPlatform.h"

#include <fcntl.h>
#include <libunwind.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Linux/Common/LnxFutex.h"

namespace {

// The sampler moves a request from idle to pending, the handler from pending through writing to
// done, and the sampler back to idle. Claiming a request and taking it back both compare-and-swap
// from pending, so just one of them succeeds.
constexpr uint32_t REQUEST_IDLE = 0;
constexpr uint32_t REQUEST_PENDING = 1;
constexpr uint32_t REQUEST_WRITING = 2;
constexpr uint32_t REQUEST_DONE = 3;
constexpr uint32_t ANSWER_WAIT_MS = 250;
constexpr uint64_t USER_SPACE_END = 0x800000000000ull;
constexpr unsigned PATH_BYTES = 1024;

// There is one request slot for the whole process, so samples have to be taken one at a time. The
// state is also the futex word the sampler sleeps on.
struct SampleRequest {
    uint32_t state;
    uint32_t threadId;
    uint64_t* stack;
};

constinit SampleRequest s_request = {REQUEST_IDLE, 0, nullptr};
constinit uint32_t s_installed = 0;

int SampleSignal() { return SIGRTMIN + 5; }

uint32_t CurrentKernelThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

// Walks from the cursor's frame: its instruction pointer, then return addresses.
void WalkCursor(unw_cursor_t* cursor, uint64_t stack[PERF_STACK_FRAMES]) {
    unsigned frame = 0;
    do {
        unw_word_t ip = 0;
        if (unw_get_reg(cursor, UNW_REG_IP, &ip) < 0 || !ip)
            break;
        stack[frame++] = ip;
    } while (frame < PERF_STACK_FRAMES && unw_step(cursor) > 0);
    // Zeros mark the end of a stack shorter than PERF_STACK_FRAMES.
    for (; frame < PERF_STACK_FRAMES; ++frame)
        stack[frame] = 0;
}

void OnSampleSignal(int, siginfo_t*, void* context) {
    // The signal can land between a failed call and the interrupted code's look at errno.
    const int savedErrno = errno;
    // A signal may arrive after its request was taken back, while another thread's request is
    // pending; the thread id check keeps this thread from answering that one.
    if (LnxFutex::Load(&s_request.state) == REQUEST_PENDING &&
        AtomicLoadAcquire(&s_request.threadId) == CurrentKernelThreadId() &&
        AtomicCompareExchangeSwapped(&s_request.state, REQUEST_WRITING, REQUEST_PENDING)) {
        // The sampler does not return while the state is writing, so the buffer stays valid from
        // the claim until done is stored.
        uint64_t* stack = s_request.stack;
        unw_cursor_t cursor;
        if (unw_init_local2(&cursor, static_cast<unw_context_t*>(context), UNW_INIT_SIGNAL_FRAME) == 0)
            WalkCursor(&cursor, stack);
        else
            stack[0] = static_cast<uint64_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
        LnxFutex::Store(&s_request.state, REQUEST_DONE);
        LnxFutex::Wake(&s_request.state, 1);
    }
    errno = savedErrno;
}

}  // namespace

// Has to run before the first sample: without a handler, a real-time signal ends the process by
// default. Calls after the first do nothing.
void PpSamplerInit() {
    if (!AtomicCompareExchangeSwapped(&s_installed, 1u, 0u))
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnSampleSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SampleSignal(), &action, nullptr);
}

PpSampleResult PpSampleThread(uint32_t threadId, uint64_t stack[PERF_STACK_FRAMES]) {
    for (unsigned i = 0; i < PERF_STACK_FRAMES; ++i)
        stack[i] = 0;
    // The buffer and thread id are in place before the state turns pending, since from then on the
    // handler may read them.
    s_request.stack = stack;
    AtomicStoreRelease(&s_request.threadId, threadId);
    LnxFutex::Store(&s_request.state, REQUEST_PENDING);
    if (syscall(SYS_tgkill, getpid(), static_cast<pid_t>(threadId), SampleSignal()) != 0) {
        LnxFutex::Store(&s_request.state, REQUEST_IDLE);
        return PP_SAMPLE_GONE;
    }
    uint32_t state;
    unsigned rounds = 0;
    while ((state = LnxFutex::Load(&s_request.state)) != REQUEST_DONE) {
        // The two waits last up to 125 ms each, and an early wake uses one up. If the swap fails,
        // the handler has just claimed the request, and the loop goes on to wait for done.
        if (state == REQUEST_PENDING && rounds >= 2 &&
            AtomicCompareExchangeSwapped(&s_request.state, REQUEST_IDLE, REQUEST_PENDING)) {
            // Blocked or busy in the kernel: no context this time.
            for (unsigned i = 0; i < PERF_STACK_FRAMES; ++i)
                stack[i] = 0;
            return PP_SAMPLE_NO_CONTEXT;
        }
        // The handler, once started, finishes quickly: wait without a limit then.
        LnxFutex::Wait(&s_request.state, state, state == REQUEST_PENDING ? ANSWER_WAIT_MS / 2 : 0xFFFFFFFF);
        ++rounds;
    }
    LnxFutex::Store(&s_request.state, REQUEST_IDLE);
    return PP_SAMPLE_OK;
}

// Needs no request or signal, as it starts from its own registers: the first frame lies in this
// function and its callers follow.
void PpWalkOwnStack(uint64_t stack[PERF_STACK_FRAMES]) {
    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) {
        for (unsigned i = 0; i < PERF_STACK_FRAMES; ++i)
            stack[i] = 0;
        return;
    }
    WalkCursor(&cursor, stack);
}

namespace {

// Reads a whole /proc file into a growing buffer; the caller frees it.
char* ReadProcFile(const char* path, size_t* bytes) {
    const CFd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return nullptr;
    size_t capacity = 64 * 1024;
    size_t used = 0;
    char* buffer = static_cast<char*>(MemAlloc(1, capacity + 1, 0, false, __FILE__, __LINE__, MemCategoryGetDebugging()));
    for (;;) {
        if (used == capacity) {
            capacity *= 2;
            buffer = static_cast<char*>(MemRealloc(1, buffer, capacity + 1, __FILE__, __LINE__, MemCategoryGetDebugging()));
        }
        // The length of a /proc file is not known beforehand, so it is read until nothing more
        // comes. An error other than EINTR also ends the loop, keeping what was read so far.
        const ssize_t got = read(fd.Get(), buffer + used, capacity - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += static_cast<size_t>(got);
    }
    buffer[used] = 0;
    *bytes = used;
    return buffer;
}

// Execute is tested first, and write without read still counts as both: r-xp gives
// PERF_PAGE_EXECUTE_READ, -w-p gives PERF_PAGE_READWRITE. The fourth letter is not used.
uint32_t Protection(const char* perms) {
    const bool r = perms[0] == 'r';
    const bool w = perms[1] == 'w';
    const bool x = perms[2] == 'x';
    if (x)
        return w ? PERF_PAGE_EXECUTE_READWRITE : r ? PERF_PAGE_EXECUTE_READ : PERF_PAGE_EXECUTE;
    if (w)
        return PERF_PAGE_READWRITE;
    return r ? PERF_PAGE_READONLY : PERF_PAGE_NOACCESS;
}

}  // namespace

// Gaps between mappings are reported as free regions, starting from address 0. With mappings
// 0x1000-0x3000 and 0x5000-0x6000 the visitor gets free 0-0x1000, the first mapping, free
// 0x3000-0x5000, the second, then free up to USER_SPACE_END. A mapping's path points into the text
// buffer, which is freed before returning, so a visitor that keeps it has to copy it.
bool PpVisitMemoryMap(PpRegionVisit visit, void* context) {
    size_t bytes = 0;
    char* text = ReadProcFile("/proc/self/maps", &bytes);
    if (!text)
        return false;
    uint64_t next = 0;
    for (char* line = text; *line;) {
        char* end = StrChr(line, '\n');
        if (end)
            *end = 0;
        // "start-end perms offset dev inode path"
        unsigned long long start = 0;
        unsigned long long stop = 0;
        char perms[5] = {};
        int pathAt = 0;
        // Skipped fields and %n do not count, so 3 means that start, end and permissions were
        // read. A line that falls short gets an empty range and is passed over.
        if (std::sscanf(line, "%llx-%llx %4s %*s %*s %*s %n", &start, &stop, perms, &pathAt) < 3)
            stop = start = 0;
        const char* path = pathAt > 0 ? line + pathAt : "";
        if (stop > start) {
            if (start > next)
                visit({next, start - next, PERF_MEM_FREE, PERF_PAGE_NOACCESS, "", false}, context);
            const uint32_t protection = Protection(perms);
            const uint32_t state = protection == PERF_PAGE_NOACCESS ? PERF_MEM_RESERVE : PERF_MEM_COMMIT;
            visit({start, stop - start, state, protection, path, perms[2] == 'x'}, context);
            next = stop;
        }
        if (!end)
            break;
        line = end + 1;
    }
    if (next < USER_SPACE_END)
        visit({next, USER_SPACE_END - next, PERF_MEM_FREE, PERF_PAGE_NOACCESS, "", false}, context);
    MemFree(text, __FILE__, __LINE__);
    return true;
}

namespace {

struct ProgramSearch {
    const char* path;
    uint64_t lowest;
};

// A program file is usually mapped in several parts under one path; the lowest base is taken as
// its load address.
void FindProgram(const PpRegion& region, void* context) {
    auto* search = static_cast<ProgramSearch*>(context);
    if (StrCmp(region.path, search->path) == 0 && region.base < search->lowest)
        search->lowest = region.base;
}

}  // namespace

void PpGetProgram(char* path, unsigned pathChars, uint64_t* loadAddress) {
    char exe[PATH_BYTES];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[length > 0 ? length : 0] = 0;
    StrCopy(path, exe, pathChars);
    // The search uses the local copy, since path may have been cut to pathChars.
    ProgramSearch search{exe, ~uint64_t{0}};
    // Without this test, mappings that have no path would match an empty program name.
    if (length > 0)
        PpVisitMemoryMap(FindProgram, &search);
    *loadAddress = search.lowest == ~uint64_t{0} ? 0 : search.lowest;
}
