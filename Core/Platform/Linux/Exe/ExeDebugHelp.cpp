// Debug help over libunwind and the dynamic loader's module list.

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"

namespace {

constexpr unsigned DEBUG_HELP_PATH_BYTES = 4096;

char s_walkerPath[DEBUG_HELP_PATH_BYTES];
char s_programPath[DEBUG_HELP_PATH_BYTES];
std::atomic<unsigned> s_loadCount;
std::atomic<bool> s_programPathRead;
std::atomic<bool> s_timeZoneCaptured;
int s_timeZoneMinutes;
// A pipe for reading memory where the kernel refuses process_vm_readv.
int s_probePipe[2] = {-1, -1};

void ReadProgramPath() {
    if (s_programPathRead.load(std::memory_order_acquire))
        return;
    char path[DEBUG_HELP_PATH_BYTES];
    const ssize_t got = readlink("/proc/self/exe", path, sizeof(path) - 1);
    path[got > 0 ? got : 0] = 0;
    StrCopy(s_programPath, path, sizeof(s_programPath));
    s_programPathRead.store(true, std::memory_order_release);
}

bool ReadThroughPipe(uintptr_t address, void* out, size_t bytes) {
    if (s_probePipe[1] < 0)
        return false;
    uint8_t* target = static_cast<uint8_t*>(out);
    while (bytes) {
        const size_t piece = bytes < 4096 ? bytes : 4096;
        const ssize_t wrote = write(s_probePipe[1], reinterpret_cast<const void*>(address), piece);
        if (wrote != static_cast<ssize_t>(piece)) {
            // Drain whatever a partial write left behind.
            uint8_t sink[256];
            while (read(s_probePipe[0], sink, sizeof(sink)) > 0) {
            }
            return false;
        }
        if (read(s_probePipe[0], target, piece) != static_cast<ssize_t>(piece))
            return false;
        address += piece;
        target += piece;
        bytes -= piece;
    }
    return true;
}

// The module's address range from its loadable segments.
void ModuleRange(const dl_phdr_info* info, uintptr_t* base, uintptr_t* end) {
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    for (unsigned i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        const uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (start < low)
            low = start;
        if (start + header.p_memsz > high)
            high = start + header.p_memsz;
    }
    const uintptr_t page = 4096;
    *base = low == UINTPTR_MAX ? info->dlpi_addr : low & ~(page - 1);
    *end = high;
}

unsigned ModuleBuildId(const dl_phdr_info* info, uint8_t* out) {
    for (unsigned i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const uint8_t* note = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
        const uint8_t* const notesEnd = note + header.p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= notesEnd) {
            const ElfW(Nhdr)* entry = reinterpret_cast<const ElfW(Nhdr)*>(note);
            const uint8_t* name = note + sizeof(ElfW(Nhdr));
            const uint8_t* desc = name + ((entry->n_namesz + 3) & ~3u);
            const uint8_t* next = desc + ((entry->n_descsz + 3) & ~3u);
            if (next > notesEnd)
                break;
            if (entry->n_type == NT_GNU_BUILD_ID && entry->n_namesz == 4 && name[0] == 'G' && name[1] == 'N' &&
                name[2] == 'U' && name[3] == 0) {
                const unsigned bytes =
                    entry->n_descsz < DEBUG_HELP_BUILD_ID_BYTES ? entry->n_descsz : DEBUG_HELP_BUILD_ID_BYTES;
                for (unsigned k = 0; k < bytes; ++k)
                    out[k] = desc[k];
                return bytes;
            }
            note = next;
        }
    }
    return 0;
}

struct VisitState {
    DebugHelpModuleVisit visit;
    void* context;
    bool first;
    bool stopped;
};

int VisitModule(dl_phdr_info* info, size_t, void* data) {
    VisitState* state = static_cast<VisitState*>(data);
    if (state->stopped)
        return 1;
    DebugHelpModule module = {};
    module.isExecutable = state->first;
    state->first = false;
    if (module.isExecutable) {
        ReadProgramPath();
        module.path = s_programPath;
    } else {
        module.path = info->dlpi_name ? info->dlpi_name : "";
    }
    ModuleRange(info, &module.base, &module.end);
    module.buildIdBytes = ModuleBuildId(info, module.buildId);
    if (!state->visit(module, state->context)) {
        state->stopped = true;
        return 1;
    }
    return 0;
}

struct FindState {
    uintptr_t address;
    char* path;
    unsigned pathBytes;
    uintptr_t base;
    bool isExecutable;
    bool found;
};

bool FindVisit(const DebugHelpModule& module, void* context) {
    FindState* state = static_cast<FindState*>(context);
    if (state->address < module.base || state->address >= module.end)
        return true;
    if (state->path)
        StrCopy(state->path, module.path, state->pathBytes);
    state->base = module.base;
    state->isExecutable = module.isExecutable;
    state->found = true;
    return false;
}

bool ProgramBaseVisit(const DebugHelpModule& module, void* context) {
    *static_cast<uintptr_t*>(context) = module.base;
    return false;
}

uintptr_t ReadWord(uintptr_t address) {
    uintptr_t value = 0;
    if (!DebugHelpReadMemory(address, &value, sizeof(value)))
        return 0;
    return value;
}

}  // namespace

bool DebugHelpLoad() {
    // libunwind is linked into the program; "loading" finds its file.
    Dl_info info = {};
    const char* path = "";
    if (dladdr(reinterpret_cast<void*>(&unw_backtrace), &info) && info.dli_fname)
        path = info.dli_fname;
    StrCopy(s_walkerPath, path, sizeof(s_walkerPath));
    ReadProgramPath();
    if (s_probePipe[0] < 0 && pipe2(s_probePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        s_probePipe[0] = s_probePipe[1] = -1;
    s_loadCount.fetch_add(1, std::memory_order_seq_cst);
    unsigned major, minor, build, revision;
    DebugHelpGetVersion(&major, &minor, &build, &revision);
    LogPrintfA(LOG_PERF, "[libunwind is %s]", s_walkerPath);
    LogPrintfA(LOG_PERF, "[libunwind version %d.%d.%d.%d (%s)]", major, minor, build, revision,
               "64/32-bit compatible");
    return true;
}

bool DebugHelpIsLoaded() { return s_loadCount.load(std::memory_order_seq_cst) != 0; }

bool DebugHelpHasStackWalk64() { return true; }

const char* DebugHelpGetPath() { return s_walkerPath; }

void DebugHelpGetVersion(unsigned* major, unsigned* minor, unsigned* build, unsigned* revision) {
    *major = UNW_VERSION_MAJOR;
    *minor = UNW_VERSION_MINOR;
    *build = UNW_VERSION_EXTRA;
    *revision = 0;
}

unsigned DebugHelpStackWalk(const ucontext_t* context, bool signalFrame, ErrorThreadTrace* trace) {
    trace->frameCount = 0;
    if (!context)
        return 0;
    // On x86-64 the walker's context is the system's ucontext_t.
    unw_context_t* walkContext = const_cast<unw_context_t*>(reinterpret_cast<const unw_context_t*>(context));
    unw_cursor_t cursor;
    const int started = signalFrame ? unw_init_local2(&cursor, walkContext, UNW_INIT_SIGNAL_FRAME)
                                    : unw_init_local(&cursor, walkContext);
    if (started < 0)
        return 0;
    unsigned count = 0;
    for (;;) {
        unw_word_t ip = 0;
        unw_word_t sp = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &ip);
        unw_get_reg(&cursor, UNW_REG_SP, &sp);
        if (!ip)
            break;
        ErrorStackFrame& frame = trace->frames[count];
        frame.pc = ip;
        frame.frame = sp;
        frame.returnAddress = 0;
        for (unsigned i = 0; i < 4; ++i)
            frame.args[i] = ReadWord(sp + i * sizeof(uintptr_t));
        if (count)
            trace->frames[count - 1].returnAddress = ip;
        ++count;
        if (count == ERROR_STACK_FRAMES || unw_step(&cursor) <= 0)
            break;
    }
    trace->frameCount = count;
    return count;
}

bool DebugHelpReadMemory(uintptr_t address, void* out, size_t bytes) {
    if (!bytes)
        return true;
    iovec local = {out, bytes};
    iovec remote = {reinterpret_cast<void*>(address), bytes};
    const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (got == static_cast<ssize_t>(bytes))
        return true;
    if (got < 0 && (errno == ENOSYS || errno == EPERM))
        return ReadThroughPipe(address, out, bytes);
    return false;
}

void DebugHelpForEachModule(DebugHelpModuleVisit visit, void* context) {
    VisitState state = {visit, context, true, false};
    dl_iterate_phdr(VisitModule, &state);
}

unsigned DebugHelpKeepModulesLoaded(const char* pathEnd) {
    struct Keep {
        const char* end;
        size_t endLength;
        unsigned kept;
    } keep = {pathEnd, StrLen(pathEnd), 0};
    DebugHelpForEachModule(
        [](const DebugHelpModule& module, void* context) {
            Keep& keep = *static_cast<Keep*>(context);
            const size_t length = StrLen(module.path);
            if (module.isExecutable || length < keep.endLength ||
                StrCmp(module.path + length - keep.endLength, keep.end) != 0)
                return true;
            // Marked as never to be unloaded; the reference taken for it is
            // given back at once.
            if (void* handle = dlopen(module.path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) {
                dlclose(handle);
                ++keep.kept;
            }
            return true;
        },
        &keep);
    return keep.kept;
}

bool DebugHelpFindModule(uintptr_t address, char* path, unsigned pathBytes, uintptr_t* base, bool* isExecutable) {
    FindState state = {address, path, pathBytes, 0, false, false};
    DebugHelpForEachModule(FindVisit, &state);
    if (base)
        *base = state.base;
    if (isExecutable)
        *isExecutable = state.isExecutable;
    return state.found;
}

uintptr_t DebugHelpGetProgramBase() {
    uintptr_t base = 0;
    DebugHelpForEachModule(ProgramBaseVisit, &base);
    return base;
}

const char* DebugHelpGetProgramPath() {
    ReadProgramPath();
    return s_programPath;
}

bool DebugHelpGetTimeZoneOffset(int* minutes) {
    if (!s_timeZoneCaptured.load(std::memory_order_acquire))
        return false;
    *minutes = s_timeZoneMinutes;
    return true;
}

void DebugHelpCaptureTimeZone() {
    // The report shows local times; the zone is read here, off the report path.
    tzset();
    s_timeZoneMinutes = TimeGetUtcOffsetMinutes();
    s_timeZoneCaptured.store(true, std::memory_order_release);
}

void ExeDebugHelpStartup() {
    DebugHelpLoad();
    DebugHelpCaptureTimeZone();
}
