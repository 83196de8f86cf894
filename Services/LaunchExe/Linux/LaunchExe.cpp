// Program start over posix_spawn, exit-time launches and the signature
// check of files on disk.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Process.h"
#include "Services/LaunchExe/LaunchExe.h"

namespace LaunchDetail {
void DropSecrets(const char16_t* arguments, unsigned chars, char16_t* buffer);
}

namespace {

// Exit-time launches keep their texts here: nothing may be allocated then.
constexpr unsigned EXIT_ARGUMENT_CHARS = 32768;
char16_t s_exitExecutable[ENV_MAX_PATH];
char16_t s_exitArguments[EXIT_ARGUMENT_CHARS];
bool s_exitRegistered;

// A path in the program's syntax as the system's: UTF-8 with '/'.
void ToSystem(const char16_t* text, TArray<char>* out) {
    const unsigned bytes = StrCalcUtf8Bytes(text);
    out->SetCount(bytes);
    StrConvertWideToUtf8(out->Data(), text, bytes);
    for (char& c : *out) {
        if (c == '\\')
            c = '/';
    }
}

void LogFailure(const char16_t* application, const char16_t* arguments, unsigned error) {
    TArray<char16_t> masked;
    const unsigned chars = (arguments ? StrLen(arguments) : 0) + 64;
    masked.SetCount(chars);
    LaunchMaskSecrets(arguments, chars, masked.Data());
    LogPrintf(LOG_ERROR, u"LaunchApplication failed for %s with error %u (%s)", application ? application : u"(null)",
              error, masked.Data());
}

void RunExitLaunch() { LaunchApplication(s_exitExecutable, s_exitArguments); }

}  // namespace

bool LaunchApplication(const char16_t* application, const char16_t* arguments) {
    // The words as UTF-8, each with its terminator, one after another.
    TArray<TArray<char>> words;
    if (application)
        ToSystem(application, &words.New());
    if (arguments) {
        // A word can be as long as the whole text: none is cut.
        const unsigned wordChars = StrLen(arguments) + 1;
        TArray<char16_t> word;
        word.SetCount(wordChars);
        const char16_t* cursor = arguments;
        while (StrTokenize(&cursor, word.Data(), wordChars, u" \t\""))
            ToSystem(word.Data(), &words.New());
    }
    if (!words.Count()) {
        LogFailure(application, arguments, ENOENT);
        return false;
    }
    TArray<const char*> argv;
    for (const TArray<char>& w : words)
        argv.Add(w.Data());
    argv.Add(nullptr);
    if (ProcessSpawnDetached(argv[0], argv.Data()))
        return true;
    // The spawn reports no code: tell a missing or unrunnable file apart.
    const bool pathGiven = StrChr(argv[0], '/') != nullptr;
    const unsigned error = pathGiven && access(argv[0], X_OK) != 0 ? static_cast<unsigned>(errno) : ENOEXEC;
    LogFailure(application, arguments, error);
    return false;
}

void LaunchOnExit(const char16_t* executable, const char16_t* arguments) {
    ASSERT(executable);
    StrCopy(s_exitExecutable, executable, ENV_MAX_PATH);
    StrCopy(s_exitArguments, arguments ? arguments : u"", EXIT_ARGUMENT_CHARS);
    if (!s_exitRegistered) {
        s_exitRegistered = true;
        std::atexit(RunExitLaunch);
    }
}

void LaunchSelfOnExit(const char16_t* arguments) {
    char16_t self[ENV_MAX_PATH];
    EnvGetModuleFileName(ENV_MAX_PATH, self);
    LaunchOnExit(self, arguments);
}

void LaunchGetForwardedArguments(unsigned chars, char16_t* buffer) {
    ASSERT(chars);
    // A secret given on the command line must not reach a child's command
    // line, where every user of the machine can read it.
    LaunchDetail::DropSecrets(EnvGetCommandLine(false), chars, buffer);
}

void LaunchGetRelaunchArguments(bool keepArguments, unsigned chars, char16_t* buffer) {
    ASSERT(chars);
    buffer[0] = 0;
    if (!keepArguments)
        return;
    LaunchGetForwardedArguments(chars, buffer);
    if (!StrStrI(buffer, LAUNCH_RELAUNCH_SWITCH)) {
        if (*buffer)
            StrCat(buffer, u" ", chars);
        StrCat(buffer, LAUNCH_RELAUNCH_SWITCH, chars);
    }
}

void RelaunchOnExit(bool keepArguments) {
    static char16_t arguments[EXIT_ARGUMENT_CHARS];
    LaunchGetRelaunchArguments(keepArguments, EXIT_ARGUMENT_CHARS, arguments);
    LaunchSelfOnExit(arguments);
}

bool LaunchVerifyDescriptor(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < LAUNCH_SIGNATURE_TRAILER_BYTES)
        return false;
    const size_t bytes = static_cast<size_t>(info.st_size);
    void* view = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED)
        return false;
    const bool trusted = LaunchVerifyBytes(view, bytes);
    munmap(view, bytes);
    return trusted;
}

bool VerifyFileSignature(const char16_t* path) {
    ASSERT(path);
    TArray<char> system;
    ToSystem(path, &system);
    CFd file(open(system.Data(), O_RDONLY | O_CLOEXEC));
    return file && LaunchVerifyDescriptor(file.Get());
}
