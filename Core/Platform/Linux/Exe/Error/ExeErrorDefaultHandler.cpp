// The handler in force until the client installs its crash handler: one short
// text record per report, appended to "Tolmerin.log" in the user-data folder.
// It runs on the reporting thread (possibly out of memory or in a signal
// handler), so every buffer is on the stack.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

namespace {

constexpr unsigned ERROR_RECORD_BYTES = 1024;
constexpr char ERROR_LOG_NAME[] = "Tolmerin.log";
constexpr char ERROR_PRODUCT_FOLDER[] = "Vorlane 2";

// Creates every missing folder of the path, private to the user.
void CreateFolders(char* path) {
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/')
            continue;
        *p = 0;
        mkdir(path, 0700);
        *p = '/';
    }
    mkdir(path, 0700);
}

// The executable's file name, the part after the last separator.
void GetExeName(char* name, unsigned bytes) {
    char path[ERROR_PATH_BYTES];
    const ssize_t got = readlink("/proc/self/exe", path, sizeof(path) - 1);
    path[got > 0 ? got : 0] = 0;
    StrPrintf(name, bytes, "%s", ErrorFileNamePart(path));
}

}  // namespace

const char* ErrorFileNamePart(const char* path) {
    const char* last = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\')
            last = p + 1;
    }
    return last;
}


bool ErrorBuildUserDataPath(const char* fileName, char* path, unsigned bytes) {
    const char* dataHome = getenv("XDG_DATA_HOME");
    int length;
    if (dataHome && dataHome[0] == '/') {
        length = StrPrintf(path, bytes, "%s/%s", dataHome, ERROR_PRODUCT_FOLDER);
    } else {
        const char* home = getenv("HOME");
        if (!home || home[0] != '/')
            return false;
        length = StrPrintf(path, bytes, "%s/.local/share/%s", home, ERROR_PRODUCT_FOLDER);
    }
    CreateFolders(path);
    const int total = StrPrintf(path + length, bytes - static_cast<unsigned>(length), "/%s", fileName);
    return length + total + 1 < static_cast<int>(bytes);
}

bool PlatformDefaultErrorReportHandler(ErrorRecord* record) {
    char path[ERROR_PATH_BYTES];
    if (!ErrorBuildUserDataPath(ERROR_LOG_NAME, path, sizeof(path)))
        return false;
    // Never through a link someone put in the file's place.
    const CFd fd(open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return false;

    char exeName[256];
    GetExeName(exeName, sizeof(exeName));

    const time_t now = time(nullptr);
    tm local = {};
    localtime_r(&now, &local);

    unsigned long code = 0;
    unsigned long params[2] = {0, 0};
    const ErrorExceptionPointers* pointers = record->GetExceptionPointers();
    if (record->GetType() == ERROR_TYPE_EXCEPTION && pointers && pointers->exception) {
        code = pointers->exception->code;
        params[0] = pointers->exception->params[0];
        params[1] = pointers->exception->params[1];
    }

    char text[ERROR_RECORD_BYTES];
    const int length = StrPrintf(text, sizeof(text),
              "App: %s\r\nFatal error (%u): %s\r\nException Code: %lu (%lu %lu)\r\nWhen: %d/%d/%d "
              "%02d:%02d:%02d\r\nFile: %s(%u)\r\n%s\r\n",
              exeName, static_cast<unsigned>(record->GetType()), record->GetText(), code, params[0], params[1],
              local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
              record->GetFile(), record->GetLine(), record->GetDetail() ? record->GetDetail() : "");
    FdWriteAll(fd.Get(), text, static_cast<size_t>(length));
    return true;
}

void ErrorFormatSystemMessage(int code, char* out, unsigned outChars) {
    if (!outChars)
        return;
    char buffer[256];
    // The GNU form may answer a static text instead of filling the buffer.
    const char* message = strerror_r(code, buffer, sizeof(buffer));
    int length = StrPrintf(out, outChars, "%s", message ? message : "");
    while (length && (out[length - 1] == ' ' || out[length - 1] == '\t' || out[length - 1] == '\r' ||
                      out[length - 1] == '\n'))
        out[--length] = 0;
}
