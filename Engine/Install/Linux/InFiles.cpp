// The installer's files and folders on Linux.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"

namespace {

constexpr char16_t MACHINE_APPLICATIONS[] = u"/usr/local/share/applications";
constexpr char16_t MACHINE_MIME_APPS[] = u"/etc/xdg/mimeapps.list";
constexpr char MIME_DEFAULT_GROUP[] = "[Default Applications]";

bool ToSystem(const char16_t* path, char* out, unsigned bytes) {
    char16_t full[IN_PATH_CHARS];
    if (!EnvGetFullPath(path, IN_PATH_CHARS, full))
        return false;
    for (char16_t* p = full; *p; ++p) {
        if (*p == u'\\')
            *p = u'/';
    }
    const unsigned needed = StrCalcUtf8Bytes(full) + 1;
    if (needed > bytes)
        return false;
    StrConvertWideToUtf8(out, full, bytes);
    return true;
}

// $HOME/Desktop, or what the user's folder list names (XDG_DESKTOP_DIR).
bool UserDesktop(unsigned chars, char16_t* folder) {
    const char* home = getenv("HOME");
    if (!home || home[0] != '/')
        return false;
    char16_t config[IN_PATH_CHARS], list[IN_PATH_CHARS];
    TArray<uint8_t> bytes;
    if (EnvGetStandardFolder(ENV_FOLDER_CONFIG, IN_PATH_CHARS, config) && InJoin(config, u"user-dirs.dirs", IN_PATH_CHARS, list) &&
        InReadFile(list, &bytes)) {
        bytes.Add(0);
        const char* text = reinterpret_cast<const char*>(bytes.Data());
        constexpr char KEY[] = "XDG_DESKTOP_DIR=\"";
        for (const char* line = text; line && *line;) {
            if (StrCmp(line, KEY, sizeof KEY - 1) == 0) {
                const char* value = line + sizeof KEY - 1;
                const char* close = StrChr(value, '"');
                TString<char> path;
                if (close && StrCmp(value, "$HOME", 5) == 0) {
                    path.Assign(home);
                    path.Append(value + 5, 0, static_cast<unsigned>(close - value - 5));
                } else if (close && value[0] == '/') {
                    path.Append(value, 0, static_cast<unsigned>(close - value));
                }
                if (!path.IsEmpty()) {
                    StrConvertUtf8ToWide(folder, path.Str(), chars);
                    return true;
                }
            }
            line = StrChr(line, '\n');
            if (line)
                ++line;
        }
    }
    char16_t wideHome[IN_PATH_CHARS];
    StrConvertUtf8ToWide(wideHome, home, IN_PATH_CHARS);
    return InJoin(wideHome, u"Desktop", chars, folder);
}

}  // namespace

void InGetSelfPath(unsigned chars, char16_t* path) { EnvGetModuleFileName(chars, path); }

void InGetFolder(const char16_t* path, unsigned chars, char16_t* folder) {
    PathGetDirectory(folder, path, chars);
    // The path module's separators are the system's again here: these
    // paths reach desktop entries and the player's eyes.
    for (char16_t* p = folder; *p; ++p) {
        if (*p == u'\\')
            *p = u'/';
    }
    unsigned length = StrLen(folder);
    while (length > 1 && PathIsSlash(folder[length - 1]))
        folder[--length] = 0;
}

bool InJoin(const char16_t* folder, const char16_t* name, unsigned chars, char16_t* out) {
    const unsigned length = StrLen(folder);
    const bool slash = length && PathIsSlash(folder[length - 1]);
    const int written = StrPrintf(out, chars, slash ? u"%s%s" : u"%s/%s", folder, name);
    return written > 0 && static_cast<unsigned>(written) < chars - 1;
}

bool InReadFile(const char16_t* path, TArray<uint8_t>* bytes) {
    char system[IN_PATH_CHARS];
    if (!ToSystem(path, system, sizeof system))
        return false;
    CFd fd(open(system, O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (!fd || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 0x7FFFFFFF)
        return false;
    bytes->SetCount(static_cast<unsigned>(info.st_size));
    uint64_t done = 0;
    while (done < bytes->Count()) {
        const ssize_t got = read(fd.Get(), bytes->Data() + done, bytes->Count() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<uint64_t>(got);
    }
    return true;
}

int InWriteFile(const char16_t* path, const void* bytes, uint64_t count, unsigned mode) {
    char system[IN_PATH_CHARS];
    if (!ToSystem(path, system, sizeof system))
        return ENAMETOOLONG;
    CFd fd(open(system, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd)
        return errno;
    if (!FdWriteAll(fd.Get(), bytes, count) ||
        ftruncate(fd.Get(), static_cast<off_t>(count)) != 0 || fsync(fd.Get()) != 0)
        return errno ? errno : EIO;
    return fd.Close() ? 0 : EIO;
}

bool InRemoveFile(const char16_t* path) {
    char system[IN_PATH_CHARS];
    if (!ToSystem(path, system, sizeof system))
        return false;
    return unlink(system) == 0 || errno == ENOENT;
}

bool InRemoveEmptyFolder(const char16_t* path) {
    if (InstallIsProtectedFolder(path))
        return false;
    char system[IN_PATH_CHARS];
    if (!ToSystem(path, system, sizeof system))
        return false;
    return rmdir(system) == 0 || errno == ENOENT;
}

bool InGetApplicationsFolder(uint32_t scope, unsigned chars, char16_t* folder) {
    if (scope == 1) {
        StrCopy(folder, MACHINE_APPLICATIONS, chars);
        return true;
    }
    char16_t data[IN_PATH_CHARS];
    return EnvGetStandardFolder(ENV_FOLDER_DATA, IN_PATH_CHARS, data) && InJoin(data, u"applications", chars, folder);
}

bool InGetDesktopFolder(unsigned chars, char16_t* folder) {
    if (!UserDesktop(chars, folder))
        return false;
    // Made when missing, as the user's desktop folder is.
    return FileCreateDirectoryTree(folder, false) == FILE_CREATE_DIR_OK;
}

bool InGetMimeAppsFile(uint32_t scope, unsigned chars, char16_t* path) {
    if (scope == 1) {
        StrCopy(path, MACHINE_MIME_APPS, chars);
        return true;
    }
    char16_t config[IN_PATH_CHARS];
    return EnvGetStandardFolder(ENV_FOLDER_CONFIG, IN_PATH_CHARS, config) &&
           InJoin(config, u"mimeapps.list", chars, path);
}

void InDesktopExec(const char16_t* program, const char* fieldCode, TString<char>* out) {
    TString<char> utf8;
    utf8.AssignToUtf8(TStrView<char16_t>(program));
    // The quoting of the Exec field puts a backslash before '"', '`', '$'
    // and '\\'; the string escape of every value then doubles each
    // backslash. '%' is a field code's mark and doubles itself.
    out->Assign("\"");
    for (const char* p = utf8.Str(); *p; ++p) {
        switch (*p) {
        case '"':
        case '`':
        case '$': out->Append("\\\\"); out->AppendChar(*p); break;
        case '\\': out->Append("\\\\\\\\"); break;
        case '%': out->Append("%%"); break;
        default: out->AppendChar(*p); break;
        }
    }
    out->AppendChar('"');
    if (fieldCode) {
        out->AppendChar(' ');
        out->Append(fieldCode);
    }
}

void InDesktopString(const char16_t* text, TString<char>* out) {
    TString<char> utf8;
    utf8.AssignToUtf8(TStrView<char16_t>(text));
    out->Clear();
    for (const char* p = utf8.Str(); *p; ++p) {
        switch (*p) {
        case '\\': out->Append("\\\\"); break;
        case '\n': out->Append("\\n"); break;
        case '\r': out->Append("\\r"); break;
        case '\t': out->Append("\\t"); break;
        default: out->AppendChar(*p); break;
        }
    }
}

namespace {

// The lines of a text file (without their line ends).
void SplitLines(const TArray<uint8_t>& bytes, TArray<TString<char>>* lines) {
    const char* p = reinterpret_cast<const char*>(bytes.Data());
    const char* end = p + bytes.Count();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        lines->New().Append(p, 0, static_cast<unsigned>(lineEnd - p));
        p = lineEnd + 1;
    }
}

bool IsKeyLine(const TString<char>& line, const char* mime) {
    const unsigned length = StrLen(mime);
    return line.Length() > length && StrCmp(line.Str(), mime, length) == 0 && line.Str()[length] == '=';
}

bool EditMimeDefault(const char16_t* file, const char* mime, const char* entry, bool add) {
    TArray<uint8_t> bytes;
    TArray<TString<char>> lines;
    if (InReadFile(file, &bytes))
        SplitLines(bytes, &lines);
    else if (!add)
        return true;
    TString<char> ours;
    ours.Printf("%s=%s", mime, entry);
    bool inGroup = false;
    int groupEnd = -1;
    bool changed = false;
    for (unsigned i = 0; i < lines.Count(); ++i) {
        const TString<char>& line = lines[i];
        if (line.Length() && line.Str()[0] == '[') {
            if (inGroup)
                groupEnd = static_cast<int>(i);
            inGroup = StrCmp(line.Str(), MIME_DEFAULT_GROUP) == 0;
            if (inGroup)
                groupEnd = static_cast<int>(i) + 1;
            continue;
        }
        if (!inGroup || !IsKeyLine(line, mime))
            continue;
        if (add) {
            lines[i] = ours;
            changed = true;
            add = false;  // replaced in place
        } else if (StrCmp(line.Str(), ours.Str()) == 0) {
            lines.RemoveAt(i--);
            changed = true;
        }
    }
    if (add) {
        if (groupEnd < 0) {
            lines.New().Assign(MIME_DEFAULT_GROUP);
            groupEnd = static_cast<int>(lines.Count());
        } else if (inGroup) {
            groupEnd = static_cast<int>(lines.Count());
        }
        // Before the blank lines that end the group.
        while (groupEnd > 0 && lines[static_cast<unsigned>(groupEnd - 1)].IsEmpty())
            --groupEnd;
        lines.InsertAt(static_cast<unsigned>(groupEnd)) = ours;
        changed = true;
    }
    if (!changed)
        return true;
    TString<char> text;
    for (const TString<char>& line : lines) {
        text.Append(line.Str());
        text.AppendChar('\n');
    }
    char16_t folder[IN_PATH_CHARS];
    InGetFolder(file, IN_PATH_CHARS, folder);
    if (FileCreateDirectoryTree(folder, false) != FILE_CREATE_DIR_OK)
        return false;
    return InWriteFile(file, text.Str(), text.Length(), 0644) == 0;
}

}  // namespace

bool InMimeDefaultSet(const char16_t* file, const char* mime, const char* entry) {
    return EditMimeDefault(file, mime, entry, true);
}

bool InMimeDefaultRemove(const char16_t* file, const char* mime, const char* entry) {
    return EditMimeDefault(file, mime, entry, false);
}

bool InstallIsProtectedFolder(const char16_t* folder) {
    static constexpr const char16_t* SYSTEM_FOLDERS[] = {
        u"/bin", u"/boot", u"/dev", u"/etc", u"/home", u"/lib", u"/lib32", u"/lib64", u"/media", u"/mnt",
        u"/opt", u"/proc", u"/root", u"/run", u"/sbin", u"/srv", u"/sys", u"/tmp", u"/usr", u"/usr/bin",
        u"/usr/lib", u"/usr/local", u"/usr/local/bin", u"/usr/local/share", u"/usr/share", u"/var",
        MACHINE_APPLICATIONS, u"/usr/share/applications",
    };
    char16_t full[IN_PATH_CHARS];
    if (!folder || !EnvGetFullPath(folder, IN_PATH_CHARS, full))
        return true;
    unsigned length = StrLen(full);
    while (length > 1 && PathIsSlash(full[length - 1]))
        full[--length] = 0;
    if (length <= 1)
        return true;
    for (const char16_t* system : SYSTEM_FOLDERS) {
        if (StrCmp(full, system) == 0)
            return true;
    }
    // The home folder and everything above it.
    char16_t home[IN_PATH_CHARS] = {};
    if (const char* value = getenv("HOME"))
        StrConvertUtf8ToWide(home, value, IN_PATH_CHARS);
    const unsigned homeLength = StrLen(home);
    if (homeLength && StrCmp(home, full, length) == 0 && (home[length] == 0 || PathIsSlash(home[length])))
        return true;
    // The user's standard folders themselves.
    for (EnvFolder kind : {ENV_FOLDER_CONFIG, ENV_FOLDER_DATA, ENV_FOLDER_CACHE, ENV_FOLDER_RUNTIME}) {
        char16_t standard[IN_PATH_CHARS];
        if (EnvGetStandardFolder(kind, IN_PATH_CHARS, standard) && StrCmp(standard, full) == 0)
            return true;
    }
    char16_t special[IN_PATH_CHARS];
    if ((InGetApplicationsFolder(2, IN_PATH_CHARS, special) && StrCmp(special, full) == 0) ||
        (UserDesktop(IN_PATH_CHARS, special) && StrCmp(special, full) == 0))
        return true;
    return false;
}

int InOpenRead(const char16_t* path) {
    char system[IN_PATH_CHARS];
    if (!ToSystem(path, system, sizeof system))
        return -1;
    return open(system, O_RDONLY | O_CLOEXEC);
}

int InOpenWriteNew(const char16_t* path) {
    char system[IN_PATH_CHARS];
    if (!ToSystem(path, system, sizeof system))
        return -1;
    return open(system, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int64_t InReadSome(int fd, void* buffer, uint32_t bytes) {
    for (;;) {
        const ssize_t got = read(fd, buffer, bytes);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool InWriteAll(int fd, const void* bytes, uint32_t count) {
    return FdWriteAll(fd, bytes, count);
}

void InGetMountFolders(TArray<TString<char16_t>>* folders) {
    TArray<uint8_t> bytes;
    if (!InReadFile(u"/proc/self/mounts", &bytes))
        return;
    TArray<TString<char>> lines;
    SplitLines(bytes, &lines);
    for (const TString<char>& line : lines) {
        // "device folder type options 0 0"; blanks in the folder are "\040".
        const char* p = StrChr(line.Str(), ' ');
        if (!p)
            continue;
        TString<char> folder;
        for (++p; *p && *p != ' '; ++p) {
            if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' && p[3] <= '7') {
                folder.AppendChar(static_cast<char>((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0')));
                p += 3;
            } else {
                folder.AppendChar(*p);
            }
        }
        folders->New().AssignUtf8(TStrView<char>(folder.Str()));
    }
}

bool InReplaceFile(const char16_t* from, const char16_t* to) {
    char source[IN_PATH_CHARS], target[IN_PATH_CHARS];
    return ToSystem(from, source, sizeof source) && ToSystem(to, target, sizeof target) &&
           rename(source, target) == 0;
}
