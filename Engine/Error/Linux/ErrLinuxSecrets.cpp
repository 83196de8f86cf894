// The command line's secrets: registered for masking, and wiped from the
// system's copy of the arguments.

#include <fcntl.h>
#include <unistd.h>

#include "Core/Basics/ArgSecret.h"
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

// The argument vector main was given, whose pointers lead into the area.
constinit char** s_argv = nullptr;
constinit int s_argc = 0;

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

unsigned ArgLength(const char* arg, const char* end) {
    unsigned length = 0;
    while (arg + length < end && arg[length])
        ++length;
    return length;
}

// Calls visit(arg, length, find) for each argument after the program's path.
template <class Visit>
void ForEachArgument(const Range& area, Visit&& visit) {
    CArgSecretScan scan;
    bool program = true;
    for (char* arg = area.start; arg && arg < area.end;) {
        const unsigned length = ArgLength(arg, area.end);
        if (!program) {
            ArgSecretFind find;
            scan.Next(arg, length, &find);
            visit(arg, length, find);
        }
        program = false;
        arg += length + 1;
    }
}

// Registers a value as a secret, from a copy that is wiped afterwards.
void Register(const char* value, unsigned length) {
    char copy[CRASH_SETTING_BYTES];
    StrCopy(copy, value, length + 1 < sizeof(copy) ? length + 1 : sizeof(copy));
    CrashAddSecret(copy);
    MemClear(copy, sizeof(copy));
}

// Moves [from, from + bytes) to to; the ranges may overlap.
void Move(char* to, const char* from, size_t bytes) {
    if (to < from) {
        for (size_t i = 0; i < bytes; ++i)
            to[i] = from[i];
    } else {
        for (size_t i = bytes; i > 0; --i)
            to[i - 1] = from[i - 1];
    }
}

// Replaces every secret value by width asterisks, whatever its length,
// moving what follows so that the arguments stay one after the other. First
// the values longer than width shrink, from the front; then the shorter ones
// grow, from the back, into the room the first step left. What is left over
// at the end becomes NUL bytes. Returns the length now used.
size_t MaskWithWidth(const Range& area, unsigned width) {
    char* const start = area.start;
    const size_t areaBytes = static_cast<size_t>(area.end - start);
    size_t write = 0;
    size_t read = 0;
    ForEachArgument(area, [&](char* arg, unsigned, const ArgSecretFind& find) {
        for (unsigned r = 0; r < find.rangeCount; ++r) {
            const size_t valueAt = static_cast<size_t>(arg - start) + find.start[r];
            const size_t valueBytes = find.end[r] - find.start[r];
            Move(start + write, start + read, valueAt - read);
            write += valueAt - read;
            for (size_t i = 0; i < valueBytes && i < width; ++i)
                start[write++] = '*';
            read = valueAt + valueBytes;
        }
    });
    Move(start + write, start + read, areaBytes - read);
    const size_t shrunk = write + (areaBytes - read);
    // The values still shorter than width, found again where they now are.
    struct Short {
        size_t at;
        size_t bytes;
    };
    constexpr unsigned SHORTS_MAX = 64;
    Short shorts[SHORTS_MAX];
    unsigned shortCount = 0;
    size_t growth = 0;
    ForEachArgument({start, start + shrunk}, [&](char* arg, unsigned, const ArgSecretFind& find) {
        for (unsigned r = 0; r < find.rangeCount && shortCount < SHORTS_MAX; ++r) {
            const size_t bytes = find.end[r] - find.start[r];
            if (bytes < width) {
                shorts[shortCount++] = {static_cast<size_t>(arg - start) + find.start[r], bytes};
                growth += width - bytes;
            }
        }
    });
    const size_t used = shrunk + growth;
    size_t end = shrunk;
    for (unsigned s = shortCount; s > 0; --s) {
        const Short& value = shorts[s - 1];
        const size_t after = value.at + value.bytes;
        Move(start + after + growth, start + after, end - after);
        growth -= width - value.bytes;
        for (size_t i = 0; i < width; ++i)
            start[value.at + growth + i] = '*';
        end = value.at;
    }
    for (size_t i = used; i < areaBytes; ++i)
        start[i] = 0;
    return used;
}

// Points main's argument vector at the arguments where they now stand.
void RepointArguments(const Range& area, size_t used) {
    if (!s_argv || s_argc <= 0 || s_argv[0] != area.start)
        return;
    char* arg = area.start;
    for (int i = 0; i < s_argc && arg < area.start + used; ++i) {
        s_argv[i] = arg;
        arg += ArgLength(arg, area.end) + 1;
    }
}

}  // namespace

void CrashSetArguments(int argc, char** argv) {
    s_argc = argc;
    s_argv = argv;
}

void CrashProtectCommandLine() {
    // The environment module keeps the command line as it was for the
    // program's own readers.
    EnvGetCommandLine(true);
    const Range area = ArgumentArea();
    if (!area.start)
        return;
    unsigned values = 0;
    size_t valueBytes = 0;
    ForEachArgument(area, [&](char* arg, unsigned, const ArgSecretFind& find) {
        for (unsigned r = 0; r < find.rangeCount; ++r) {
            Register(arg + find.start[r], find.end[r] - find.start[r]);
            ++values;
            valueBytes += find.end[r] - find.start[r];
        }
    });
    if (!values)
        return;
    // The mask has one width, whatever each value's length; only when the
    // values are too short together to leave room for it is it narrower,
    // and then the same for all.
    const size_t room = valueBytes / values;
    const size_t used =
        MaskWithWidth(area, static_cast<unsigned>(room < ARG_SECRET_MASK_CHARS ? room : ARG_SECRET_MASK_CHARS));
    RepointArguments(area, used);
}
