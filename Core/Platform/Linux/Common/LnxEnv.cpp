/*
 * Answers questions about the process's surroundings (command line, environment variables, user
 * and host names, working, temporary and per-user folders) in the program's UTF-16 text. The
 * system speaks UTF-8, so its answers pass through LnxTextFromSystem, which empties the buffer
 * rather than hand out cut text. Paths are copied, made absolute against the working folder and
 * resolved by their text alone, without looking at links. The command line and the two folders are
 * filled on first use and shared by all threads under one lock; the helpers that do this first
 * filling expect their caller to hold it.
 */
#include "Core/Platform/Common/Env.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"

namespace {

constexpr unsigned ENV_COMMAND_LINE_CHARS = 32768;
constexpr unsigned ENV_PRIVATE_MODE = 0700;
constexpr char16_t ENV_TEMP_FALLBACK[] = u"/tmp/";

// Guards the command line and the two folders.
constinit CCriticalSection s_envLock;
// False until the command line is set or first asked for. Once it is true /proc is not read again,
// so a line set by the program stays.
constinit bool s_commandLineSet = false;
char16_t s_commandLine[ENV_COMMAND_LINE_CHARS];
constinit bool s_foldersSet = false;
char16_t s_userDataFolder[ENV_MAX_PATH];
char16_t s_dumpFolder[ENV_MAX_PATH];

bool IsBlank(char16_t ch) { return ch == u' ' || ch == u'\t'; }

// Appends one argument, quoted the way the program's command-line readers
// take it apart: blanks and quotes inside quotes, backslashes before a quote
// doubled.
void AppendArgument(const char* arg, char16_t* out, unsigned* length) {
    char16_t wide[ENV_COMMAND_LINE_CHARS];
    StrConvertUtf8ToWide(wide, arg, ENV_COMMAND_LINE_CHARS);
    // An empty argument needs quotes as well, or it would vanish from the line.
    bool quote = !wide[0];
    for (const char16_t* p = wide; *p; ++p)
        quote = quote || IsBlank(*p) || *p == u'"';
    // Drops what no longer fits and keeps one place free, so that the terminator
    // SetCommandLineFromArgs writes at length stays inside the array.
    auto put = [&](char16_t ch) {
        if (*length + 1 < ENV_COMMAND_LINE_CHARS)
            out[(*length)++] = ch;
    };
    if (*length)
        put(u' ');
    if (!quote) {
        for (const char16_t* p = wide; *p; ++p)
            put(*p);
        return;
    }
    put(u'"');
    unsigned backslashes = 0;
    for (const char16_t* p = wide; *p; ++p) {
        if (*p == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows whether they stand before a
        // quote. For a\"b one is pending at the quote, so 1 * 2 + 1 = 3 are written and then the
        // quote itself; before another character the pending ones go out unchanged.
        const unsigned count = *p == u'"' ? backslashes * 2 + 1 : backslashes;
        for (unsigned i = 0; i < count; ++i)
            put(u'\\');
        backslashes = 0;
        put(*p);
    }
    for (unsigned i = 0; i < backslashes * 2; ++i)
        put(u'\\');
    put(u'"');
}

void SetCommandLineFromArgs(int argc, const char* const* argv) {
    unsigned length = 0;
    for (int i = 0; i < argc; ++i)
        AppendArgument(argv[i], s_commandLine, &length);
    s_commandLine[length] = 0;
    s_commandLineSet = true;
}

// The system's argument vector of this process.
void ReadCommandLine() {
    // Static and therefore shared between calls: EnvGetCommandLine holds s_envLock around this
    // function.
    static char raw[ENV_COMMAND_LINE_CHARS];
    const char* argv[256];
    int argc = 0;
    ssize_t got = -1;
    if (const CFd fd{open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC)})
        got = read(fd.Get(), raw, sizeof(raw) - 1);
    if (got < 0)
        got = 0;
    // A wiped argument area ends in NUL bytes that are no arguments.
    while (got > 1 && !raw[got - 1] && !raw[got - 2])
        --got;
    raw[got] = 0;
    // argv points into raw, where each argument ends in its own NUL, so the conversion below must
    // be done before raw is cleared. At most 256 arguments are taken.
    for (ssize_t i = 0; i < got && argc < 256; i += static_cast<ssize_t>(StrLen(raw + i)) + 1)
        argv[argc++] = raw + i;
    SetCommandLineFromArgs(argc, argv);
    // The arguments may hold a secret; only the wide copy keeps them.
    MemClear(raw, sizeof(raw));
}

// Resolves "." and ".." and doubled separators of an absolute path; a
// trailing separator stays. The result uses '/'.
bool NormalizeAbsolute(const char16_t* path, unsigned chars, char16_t* buffer) {
    // A kept component is a start and a length inside path, and writing begins only after the
    // whole path is read, so path and buffer must not overlap.
    const char16_t* starts[ENV_MAX_PATH / 2];
    unsigned lengths[ENV_MAX_PATH / 2];
    unsigned count = 0;
    const char16_t* p = path;
    bool trailing = false;
    while (*p) {
        while (PathIsSlash(*p))
            ++p;
        const char16_t* start = p;
        while (*p && !PathIsSlash(*p))
            ++p;
        const unsigned length = static_cast<unsigned>(p - start);
        // Stays true only when the last pass finds no component, that is when the path ends in a
        // separator: /a/b/ keeps its slash, /a/b/.. becomes /a.
        trailing = PathIsSlash(p[-1]) || !length;
        if (!length || (length == 1 && start[0] == u'.'))
            continue;
        if (length == 2 && start[0] == u'.' && start[1] == u'.') {
            // ".." drops the last kept component and at the root drops nothing: /a/../../b gives
            // /b.
            if (count)
                --count;
            continue;
        }
        if (count == sizeof(lengths) / sizeof(lengths[0]))
            return false;
        starts[count] = start;
        lengths[count++] = length;
    }
    unsigned out = 0;
    auto put = [&](char16_t ch) {
        // One place stays reserved for the terminator. A result that is too long fails instead of
        // being cut, and the public callers then empty the partly filled buffer.
        if (out + 1 >= chars)
            return false;
        buffer[out++] = ch;
        return true;
    };
    for (unsigned i = 0; i < count; ++i) {
        if (!put(u'/'))
            return false;
        for (unsigned k = 0; k < lengths[i]; ++k)
            if (!put(starts[i][k]))
                return false;
    }
    if ((!count || trailing) && !put(u'/'))
        return false;
    buffer[out] = 0;
    return true;
}

// Joins a relative path to an absolute folder and resolves the result.
bool ResolveAgainst(const char16_t* folder, const char16_t* path, unsigned chars, char16_t* buffer) {
    // Room for two texts shorter than ENV_MAX_PATH, the slash between them and the terminator. The
    // copy loops do not check, so callers must keep to that limit.
    char16_t joined[ENV_MAX_PATH * 2 + 2];
    unsigned length = 0;
    for (const char16_t* p = folder; *p; ++p)
        joined[length++] = *p;
    joined[length++] = u'/';
    for (const char16_t* p = path; *p; ++p)
        joined[length++] = *p;
    joined[length] = 0;
    return NormalizeAbsolute(joined, chars, buffer);
}

// Refuses null, empty and overlong paths. Callers resolve from the copy, which lets path and
// buffer be the same memory.
bool CopyPath(const char16_t* path, char16_t* copy) {
    if (!path || !path[0] || StrLen(path) >= ENV_MAX_PATH)
        return false;
    StrCopy(copy, path, ENV_MAX_PATH);
    return true;
}

void Fail(unsigned chars, char16_t* buffer) {
    if (buffer && chars)
        buffer[0] = 0;
}

// A home folder for the standard folders: $HOME, else the password entry.
bool GetHome(char* home, unsigned bytes) {
    const char* env = getenv("HOME");
    // A length of bytes - 1 already counts as cut off, so a path is accepted only when it is
    // shorter than that.
    if (env && env[0] == '/')
        return StrPrintf(home, bytes, "%s", env) < static_cast<int>(bytes) - 1;
    passwd entry{};
    passwd* found = nullptr;
    char scratch[4096];
    if (getpwuid_r(geteuid(), &entry, scratch, sizeof scratch, &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return false;
    return StrPrintf(home, bytes, "%s", found->pw_dir) < static_cast<int>(bytes) - 1;
}

bool SystemStandardFolder(EnvFolder folder, char* out, unsigned bytes) {
    // Both tables are indexed by EnvFolder and must keep its order. With XDG_DATA_HOME unset and
    // HOME=/home/me the data entry gives /home/me/.local/share; the runtime folder has no default
    // and fails.
    static constexpr const char* VARIABLES[ENV_FOLDERS] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                                           "XDG_RUNTIME_DIR"};
    static constexpr const char* DEFAULTS[ENV_FOLDERS] = {".config", ".local/share", ".cache", nullptr};
    // Relative values are invalid by the base-directory rules and ignored.
    const char* value = getenv(VARIABLES[folder]);
    if (value && value[0] == '/')
        return StrPrintf(out, bytes, "%s", value) < static_cast<int>(bytes) - 1;
    if (!DEFAULTS[folder])
        return false;
    char home[ENV_MAX_PATH];
    if (!GetHome(home, sizeof home))
        return false;
    return StrPrintf(out, bytes, "%s/%s", home, DEFAULTS[folder]) < static_cast<int>(bytes) - 1;
}

// The starting place of both folders. Runs under the lock.
void InitFolders() {
    char data[ENV_MAX_PATH];
    char product[ENV_MAX_PATH * 3];
    char16_t folder[ENV_MAX_PATH] = {};
    // Each step runs only if the one before it worked, and the last one fills folder. When a step
    // fails, the folder of the program file takes its place.
    if (SystemStandardFolder(ENV_FOLDER_DATA, data, sizeof data) &&
        StrPrintf(product, sizeof product, "%s/%S", data, ENV_PRODUCT_FOLDER) < static_cast<int>(sizeof product) - 1 &&
        LnxCreateDirectoryTree(product, ENV_PRIVATE_MODE, false) == FILE_CREATE_DIR_OK &&
        LnxTextFromSystem(product, ENV_MAX_PATH, folder)) {
    } else {
        char16_t exe[ENV_MAX_PATH];
        EnvGetModuleFileName(ENV_MAX_PATH, exe);
        PathGetDirectory(folder, exe, ENV_MAX_PATH);
    }
    StrCopy(s_userDataFolder, folder, ENV_MAX_PATH);
    StrCopy(s_dumpFolder, folder, ENV_MAX_PATH);
    s_foldersSet = true;
}

void GetFolder(const char16_t* folder, unsigned chars, char16_t* buffer) {
    CCriticalSectionScope scope(s_envLock);
    if (!s_foldersSet)
        InitFolders();
    StrCopy(buffer, folder, chars);
}

// The folder is created before the lock is taken, so disk work does not hold up readers. A failure
// leaves the old setting as it was.
int SetFolder(char16_t* folder, const char16_t* path) {
    char16_t full[ENV_MAX_PATH];
    char system[ENV_MAX_PATH * 3];
    if (!EnvGetFullPath(path, ENV_MAX_PATH, full) || !LnxPathToSystem(full, system, sizeof system))
        return FILE_CREATE_DIR_FAILED;
    const int result = LnxCreateDirectoryTree(system, ENV_PRIVATE_MODE, false);
    if (result != FILE_CREATE_DIR_OK)
        return result;
    CCriticalSectionScope scope(s_envLock);
    // The defaults must be in place first: otherwise the next GetFolder would run InitFolders and
    // overwrite the folder set here.
    if (!s_foldersSet)
        InitFolders();
    StrCopy(folder, full, ENV_MAX_PATH);
    return FILE_CREATE_DIR_OK;
}

}  // namespace

bool LnxTextFromSystem(const char* text, unsigned chars, char16_t* buffer) {
    if (!buffer || !chars)
        return false;
    // With chars 4, abc writes 3 characters for 3 bytes and is whole; abcd also writes 3, but for
    // 4 bytes, and fails with an empty buffer.
    const unsigned written = StrConvertUtf8ToWide(buffer, text, chars);
    // The conversion stops early only when the buffer is full; a full buffer
    // holds the whole text only when every byte was one character.
    if (written + 1 < chars || written == StrLen(text))
        return true;
    buffer[0] = 0;
    return false;
}

unsigned EnvGetModuleFileName(unsigned chars, char16_t* buffer) {
    char path[ENV_MAX_PATH];
    const ssize_t got = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (got <= 0) {
        Fail(chars, buffer);
        return 0;
    }
    path[got] = 0;
    return LnxTextFromSystem(path, chars, buffer) ? StrLen(buffer) : 0;
}

const char16_t* EnvGetCommandLine(bool whole) {
    CCriticalSectionScope scope(s_envLock);
    if (!s_commandLineSet)
        ReadCommandLine();
    if (whole)
        return s_commandLine;
    // Skips the program name and the blanks after it: "/opt/my app" -x yields -x. The result
    // points into the shared buffer, so the caller frees nothing.
    const char16_t* p = s_commandLine;
    if (*p == u'"') {
        ++p;
        while (*p && *p != u'"')
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && !IsBlank(*p))
            ++p;
    }
    while (IsBlank(*p))
        ++p;
    return p;
}

// Null stands for an empty line. The flag keeps a later EnvGetCommandLine from replacing the text
// with the one from /proc.
void EnvSetCommandLine(const char16_t* commandLine) {
    CCriticalSectionScope scope(s_envLock);
    StrCopy(s_commandLine, commandLine ? commandLine : u"", ENV_COMMAND_LINE_CHARS);
    s_commandLineSet = true;
}

void EnvSetCommandLineArgs(int argc, const char* const* argv) {
    CCriticalSectionScope scope(s_envLock);
    SetCommandLineFromArgs(argc, argv);
}

bool EnvGetComputerName(unsigned chars, char16_t* buffer) {
    char name[256];
    if (gethostname(name, sizeof name) != 0) {
        Fail(chars, buffer);
        return false;
    }
    name[sizeof(name) - 1] = 0;
    return LnxTextFromSystem(name, chars, buffer);
}

bool EnvGetUserName(unsigned chars, char16_t* buffer) {
    passwd entry{};
    passwd* found = nullptr;
    char scratch[4096];
    if (getpwuid_r(geteuid(), &entry, scratch, sizeof scratch, &found) == 0 && found && found->pw_name)
        return LnxTextFromSystem(found->pw_name, chars, buffer);
    const char* user = getenv("USER");
    if (user && *user)
        return LnxTextFromSystem(user, chars, buffer);
    Fail(chars, buffer);
    return false;
}

// Returns the length without the terminator, 0 when the variable is unset, or a larger size to
// retry with: for the value abcd and chars 3 the buffer is left empty and 5 is returned.
unsigned EnvGetVariable(const char16_t* name, unsigned chars, char16_t* buffer) {
    char narrowName[1024];
    StrConvertWideToUtf8(narrowName, name, sizeof narrowName);
    const char* value = getenv(narrowName);
    if (!value) {
        Fail(chars, buffer);
        return 0;
    }
    if (LnxTextFromSystem(value, chars, buffer))
        return StrLen(buffer);
    // Every character takes at least one byte: enough for the caller's retry.
    return StrLen(value) + 1;
}

void EnvClearVariable(const char16_t* name) {
    char narrowName[1024];
    StrConvertWideToUtf8(narrowName, name, sizeof narrowName);
    // Removing the variable leaves its bytes where they were (an inherited
    // one at the top of the main thread's stack, which a crash dump copies):
    // they are wiped first, since the variables cleared hold secrets. They
    // are overwritten with '*', not zeros: readers of the process's
    // environment block (/proc/self/environ; a sanitizer runtime that
    // reads its options only when it first reports) stop at the first empty
    // entry, and a run of zeros would hide every variable after it.
    if (char* value = getenv(narrowName)) {
        for (char* p = value; *p; ++p)
            *p = '*';
        // The empty asm takes the pointer and claims to touch memory, so the compiler must keep
        // the writes above even though nothing here reads them again.
        asm volatile("" : : "r"(value) : "memory");
    }
    unsetenv(narrowName);
}

unsigned EnvExpandStrings(unsigned chars, char16_t* dst, const char16_t* src) {
    unsigned length = 0;
    auto put = [&](char16_t ch) {
        // What does not fit is still counted, so that length ends as the size of the full text.
        if (length + 1 < chars)
            dst[length] = ch;
        ++length;
    };
    for (const char16_t* p = src; *p;) {
        // A pair of percent signs is replaced only when it encloses a name of 1 to 255 characters
        // whose value is set and not empty. Otherwise just the first sign is copied and the scan
        // goes on behind it, so the second can open another pair.
        const char16_t* close = *p == u'%' ? StrChr(p + 1, u'%') : nullptr;
        if (close && close > p + 1) {
            char16_t name[256];
            char16_t value[ENV_COMMAND_LINE_CHARS];
            const unsigned nameLength = static_cast<unsigned>(close - p - 1);
            if (nameLength < 256) {
                StrCopy(name, p + 1, nameLength + 1);
                const unsigned got = EnvGetVariable(name, ENV_COMMAND_LINE_CHARS, value);
                if (got && got < ENV_COMMAND_LINE_CHARS && value[0]) {
                    // The value goes straight to the output and is not scanned for further names.
                    for (const char16_t* v = value; *v; ++v)
                        put(*v);
                    p = close + 1;
                    continue;
                }
            }
        }
        put(*p++);
    }
    // With USER=ann and chars 4, %USER%.log needs 7 characters and the terminator: 8 is returned
    // and dst is left empty.
    const unsigned needed = length + 1;
    if (chars) {
        if (needed > chars)
            dst[0] = 0;
        else
            dst[length] = 0;
    }
    return needed;
}

unsigned EnvGetCurrentDirectory(unsigned chars, char16_t* buffer) {
    char path[ENV_MAX_PATH];
    if (!getcwd(path, sizeof path)) {
        LogPrintfA(LOG_ERROR, "GetCurrentDirectory() failed %#x", static_cast<unsigned>(errno));
        Fail(chars, buffer);
        return 0;
    }
    if (!LnxTextFromSystem(path, chars, buffer)) {
        LogPrintfA(LOG_ERROR, "GetCurrentDirectory() failed %#x", static_cast<unsigned>(ERANGE));
        return 0;
    }
    return StrLen(buffer);
}

bool EnvSetCurrentDirectory(const char16_t* path) {
    char system[ENV_MAX_PATH * 3];
    return LnxPathToSystem(path, system, sizeof system) && chdir(system) == 0;
}

bool EnvGetFullPath(const char16_t* path, unsigned chars, char16_t* buffer) {
    char16_t copy[ENV_MAX_PATH];
    if (!CopyPath(path, copy)) {
        Fail(chars, buffer);
        return false;
    }
    if (PathIsSlash(copy[0])) {
        if (NormalizeAbsolute(copy, chars, buffer))
            return true;
        Fail(chars, buffer);
        return false;
    }
    char16_t current[ENV_MAX_PATH];
    if (!EnvGetCurrentDirectory(ENV_MAX_PATH, current) || !ResolveAgainst(current, copy, chars, buffer)) {
        Fail(chars, buffer);
        return false;
    }
    return true;
}

// ../b.txt from /x/a joins to /x/a/../b.txt and gives /x/b.txt. A relative base is itself resolved
// against the working folder first; for an absolute path the base is not looked at.
bool EnvGetFullPathFrom(const char16_t* path, unsigned chars, char16_t* buffer, const char16_t* baseFolder) {
    char16_t copy[ENV_MAX_PATH];
    char16_t base[ENV_MAX_PATH];
    if (!CopyPath(path, copy)) {
        Fail(chars, buffer);
        return false;
    }
    if (PathIsSlash(copy[0]))
        return EnvGetFullPath(copy, chars, buffer);
    if (!EnvGetFullPath(baseFolder, ENV_MAX_PATH, base) || !ResolveAgainst(base, copy, chars, buffer)) {
        Fail(chars, buffer);
        return false;
    }
    return true;
}

void EnvGetSystemPathName(const char16_t* path, unsigned chars, char16_t* buffer) {
    if (!chars)
        return;
    const char16_t* given = path ? path : u"";
    if (!EnvGetFullPath(given, chars, buffer) && buffer != given)
        StrCopy(buffer, given, chars);
    for (char16_t* at = buffer; *at; ++at) {
        if (*at == u'\\')
            *at = u'/';
    }
}

unsigned EnvGetTempPath(unsigned chars, char16_t* buffer) {
    const char* dir = getenv("TMPDIR");
    char path[ENV_MAX_PATH];
    // The limit of sizeof path - 2 leaves room for the slash added below and the terminator. An
    // unset, relative or overlong TMPDIR gives way to /tmp.
    if (!dir || dir[0] != '/' || StrPrintf(path, sizeof path, "%s", dir) >= static_cast<int>(sizeof path) - 2)
        StrCopy(path, "/tmp", sizeof path);
    const unsigned length = StrLen(path);
    if (path[length - 1] != '/') {
        path[length] = '/';
        path[length + 1] = 0;
    }
    return LnxTextFromSystem(path, chars, buffer) ? StrLen(buffer) : 0;
}

void EnvGetTempFolder(unsigned chars, char16_t* dest) {
    ASSERT(dest);
    ASSERT(chars);
    if (!dest || !chars)
        return;
    if (!EnvGetTempPath(chars, dest))
        StrCopy(dest, ENV_TEMP_FALLBACK, chars);
}

void EnvGetUserDataFolder(unsigned chars, char16_t* buffer) { GetFolder(s_userDataFolder, chars, buffer); }

void EnvGetDumpFolder(unsigned chars, char16_t* buffer) { GetFolder(s_dumpFolder, chars, buffer); }

int EnvSetUserDataFolder(const char16_t* path) { return SetFolder(s_userDataFolder, path); }

int EnvSetDumpFolder(const char16_t* path) { return SetFolder(s_dumpFolder, path); }

// Sets both folders back to their starting place, even when the program has set others.
void EnvInitFolders() {
    CCriticalSectionScope scope(s_envLock);
    InitFolders();
}

bool EnvGetStandardFolder(EnvFolder folder, unsigned chars, char16_t* buffer) {
    char path[ENV_MAX_PATH];
    // The range test must come first, as folder indexes the tables in SystemStandardFolder. The
    // folder is created, for its owner only, before its path is handed out.
    if (folder < 0 || folder >= ENV_FOLDERS || !SystemStandardFolder(folder, path, sizeof path) ||
        LnxCreateDirectoryTree(path, ENV_PRIVATE_MODE, false) != FILE_CREATE_DIR_OK) {
        Fail(chars, buffer);
        return false;
    }
    return LnxTextFromSystem(path, chars, buffer);
}
