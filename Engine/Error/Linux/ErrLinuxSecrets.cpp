// The command line's secrets: registered for masking, and wiped from the
// system's copy of the arguments.

#include <fcntl.h>
#include <unistd.h>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Error/Linux/ErrLinux.h"

namespace {

constexpr unsigned STAT_BYTES = 4096;
// In /proc/<pid>/stat, the start and the end of the argument area are fields
// 48 and 49; fields are counted from 1 and the third follows the ')' that
// closes the program name.
constexpr unsigned STAT_ARG_START_FIELD = 48;

struct Range {
    char* start;
    char* end;
};

// The system's copy of the arguments, where argv points: NUL-terminated
// strings one after the other. Empty when it cannot be found.
Range ArgumentArea() {
    char stat[STAT_BYTES];
    ssize_t got = -1;
    {
        const CFd fd(open("/proc/self/stat", O_RDONLY | O_CLOEXEC));
        if (fd)
            got = read(fd.Get(), stat, sizeof(stat) - 1);
    }
    if (got <= 0)
        return {};
    stat[got] = 0;
    const char* p = StrRChr(stat, ')');
    for (unsigned field = 2; p && field < STAT_ARG_START_FIELD; ++field)
        p = StrChr(p + 1, ' ');
    if (!p)
        return {};
    const char* end = nullptr;
    const uint64_t start = StrToUnsigned64(p + 1, &end, 10);
    if (!end || *end != ' ')
        return {};
    const uint64_t stop = StrToUnsigned64(end + 1, nullptr, 10);
    if (!start || stop <= start)
        return {};
    return {reinterpret_cast<char*>(start), reinterpret_cast<char*>(stop)};
}

// For "-password", "/token" and the like (any case): how many characters the
// name takes, its dashes or slashes included; 0 for any other argument.
unsigned SecretNameLength(const char* arg) {
    const char* name = arg;
    while (*name == '-' || *name == '/')
        ++name;
    if (name == arg)
        return 0;
    for (const char* secret : {"password", "token"}) {
        const unsigned chars = StrLen(secret);
        if (StrCmpI(name, secret, chars) == 0 && (!name[chars] || name[chars] == '=' || name[chars] == ':'))
            return static_cast<unsigned>(name - arg) + chars;
    }
    return 0;
}

// Registers the value as a secret and overwrites it in place.
void Protect(char* value, const char* end) {
    unsigned length = 0;
    while (value + length < end && value[length])
        ++length;
    char copy[CRASH_SETTING_BYTES];
    StrCopy(copy, value, length + 1 < sizeof(copy) ? length + 1 : sizeof(copy));
    CrashAddSecret(copy);
    MemClear(copy, sizeof(copy));
    for (unsigned i = 0; i < length; ++i)
        value[i] = '*';
}

}  // namespace

void CrashProtectCommandLine() {
    // The environment module keeps the command line as it was for the
    // program's own readers.
    EnvGetCommandLine(true);
    const Range area = ArgumentArea();
    bool valueNext = false;
    for (char* arg = area.start; arg && arg < area.end;) {
        char* next = arg;
        while (next < area.end && *next)
            ++next;
        ++next;
        if (valueNext) {
            Protect(arg, area.end);
            valueNext = false;
        } else if (const unsigned name = SecretNameLength(arg)) {
            if (arg[name])
                Protect(arg + name + 1, area.end);
            else
                valueNext = true;
        }
        arg = next;
    }
}
