// The settings store's files: read whole, changed under an exclusive lock
// on a lock file beside them, and replaced by a synced private temporary
// file renamed into place.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Registry.h"
#include "Core/Platform/Common/RegistryInt.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"

namespace {

constexpr char16_t REG_FILE_NAME[] = u"settings.reg";
// The machine's settings are readable by every user, changed only by an
// administrator; the user's are the user's alone.
constexpr char16_t REG_MACHINE_FOLDER[] = u"/etc/vorlane2";
// Both tables are indexed by RegRoot, so their entries must stay in the enum's order, and a root
// has to be checked against REG_ROOTS before it is used as an index.
constexpr unsigned REG_FOLDER_MODE[REG_ROOTS] = {0700, 0755};
constexpr unsigned REG_FILE_MODE[REG_ROOTS] = {0600, 0644};

// Any root other than the machine's falls through to the user's configuration folder, so callers
// rule out values beyond REG_ROOTS first.
bool RootFolder(RegRoot root, unsigned chars, char16_t* folder) {
    if (root == REG_ROOT_MACHINE) {
        StrCopy(folder, REG_MACHINE_FOLDER, chars);
        return true;
    }
    char16_t config[ENV_MAX_PATH];
    if (!EnvGetStandardFolder(ENV_FOLDER_CONFIG, ENV_MAX_PATH, config))
        return false;
    const int written = StrPrintf(folder, chars, u"%s/%s", config, ENV_PRODUCT_FOLDER);
    // A result that fills the buffer counts as cut off: with chars at 10, a length of 8 passes and
    // 9 is refused.
    return written > 0 && static_cast<unsigned>(written) < chars - 1;
}

bool SystemPath(const char16_t* path, char* out) { return LnxPathToSystem(path, out, ENV_MAX_PATH); }

bool ReadAll(int fd, TString<char>* out) {
    struct stat info;
    // The check is made on the open descriptor, so it describes the very file that is read next.
    // Directories and devices are refused, as their st_size does not tell how much a read would
    // give.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (static_cast<uint64_t>(info.st_size) > REG_FILE_BYTES_MAX) {
        LogPrintf(LOG_ERROR, u"Settings file of %u bytes is too large", static_cast<unsigned>(REG_FILE_BYTES_MAX));
        return false;
    }
    out->Clear();
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // The file can grow after fstat, so the limit is checked again before each block is added.
        if (out->Length() + static_cast<size_t>(got) > REG_FILE_BYTES_MAX)
            return false;
        out->Append(buffer, 0, static_cast<unsigned>(got));
    }
}

// The root's content; a missing file is an empty store.
bool Load(RegRoot root, RegData* data) {
    // Cleared before anything can fail, so a missing file leaves no keys behind from an earlier
    // use of data.
    data->keys.Clear();
    char16_t file[ENV_MAX_PATH];
    char system[ENV_MAX_PATH];
    if (!RegGetRootFile(root, ENV_MAX_PATH, file) || !SystemPath(file, system))
        return false;
    // With O_NOFOLLOW a symbolic link in the file's place fails with ELOOP, not ENOENT, and so
    // counts as an error rather than an empty store.
    CFd fd(open(system, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return errno == ENOENT;
    TString<char> text;
    if (!ReadAll(fd.Get(), &text)) {
        LogPrintf(LOG_ERROR, u"Settings file '%s' cannot be read", file);
        return false;
    }
    // A failure here also ends Modify before Store, which keeps a damaged file from being replaced
    // by a nearly empty one.
    if (!RegParse(text.Str(), text.Length(), data)) {
        LogPrintf(LOG_ERROR, u"Settings file '%s' is damaged and is left as it is", file);
        return false;
    }
    return true;
}

// Writes the content to a private temporary file in the folder, syncs it
// and renames it over the file.
bool Store(RegRoot root, int folder, const char* fileName, const RegData& data) {
    TString<char> text;
    RegFormat(data, &text);
    char temp[64];
    StrPrintf(temp, sizeof temp, "%s.XXXXXX", fileName);
    // mkstemp needs a path: the folder's descriptor makes it one that
    // cannot be redirected.
    char tempPath[ENV_MAX_PATH];
    // For folder descriptor 7 this gives "/proc/self/fd/7/settings.reg.XXXXXX"; mkostemp then
    // overwrites the six X in place.
    StrPrintf(tempPath, sizeof tempPath, "/proc/self/fd/%i/%s", folder, temp);
    CFd fd(mkostemp(tempPath, O_CLOEXEC));
    if (!fd)
        return false;
    // The name really created stands in tempPath, while temp still holds the pattern. The path has
    // slashes by construction, so the search finds one.
    const char* tempName = StrRChr(tempPath, '/') + 1;
    // fchmod sets the exact mode whatever the umask is. The data must reach the disk before the
    // rename, or a crash could leave the final name on incomplete content; the close is checked as
    // well, since it can report a late write error.
    const bool written = fchmod(fd.Get(), REG_FILE_MODE[root]) == 0 && FdWriteAll(fd.Get(), text.Str(), text.Length()) &&
                         fsync(fd.Get()) == 0 && fd.Close();
    // Both names lie in the same folder, so the rename swaps the file in one step. On failure the
    // old file stays in place and the temporary one is removed.
    if (!written || renameat(folder, tempName, folder, fileName) != 0) {
        unlinkat(folder, tempName, 0);
        return false;
    }
    // Makes the rename itself last through a crash. The new content is already in place by now, so
    // the result does not alter the return value.
    fsync(folder);
    return true;
}

// NONE reports success without rewriting the file, and REFUSE reports failure and leaves it
// untouched.
enum RegChange { REG_CHANGE_NONE, REG_CHANGE_WRITE, REG_CHANGE_REFUSE };

// Runs the change on the root's content under the root's lock and stores
// the result when the change asks for it.
template <class F>
bool Modify(RegRoot root, F&& change) {
    if (root >= REG_ROOTS)
        return false;
    char16_t folderWide[ENV_MAX_PATH];
    char folderPath[ENV_MAX_PATH];
    if (!RootFolder(root, ENV_MAX_PATH, folderWide) || !SystemPath(folderWide, folderPath) ||
        LnxCreateDirectoryTree(folderPath, REG_FOLDER_MODE[root], false) != FILE_CREATE_DIR_OK)
        return false;
    // The lock file, the temporary file and the rename all go through this descriptor, so they
    // stay in one folder even if its path changes meanwhile.
    CFd folder(open(folderPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder)
        return false;
    char name[64], lockName[80];
    StrConvertWideToUtf8(name, REG_FILE_NAME, sizeof name);
    StrPrintf(lockName, sizeof lockName, "%s.lock", name);
    // The lock needs a file of its own because Store replaces the settings file: a lock on the
    // replaced file would not hold back a writer that opens the new one. Each call opens its own
    // description, so flock also keeps threads of one process apart.
    CFd lock(openat(folder.Get(), lockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, REG_FILE_MODE[root]));
    if (!lock)
        return false;
    while (flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    RegData data;
    // Loaded only once the lock is held; otherwise two writers could start from the same content
    // and the later one would drop the other's change.
    if (!Load(root, &data))
        return false;
    switch (change(data)) {
    case REG_CHANGE_NONE: return true;
    case REG_CHANGE_WRITE: return Store(root, folder.Get(), name, data);
    default: return false;
    }
}

bool Key(const char16_t* key, TString<char16_t>* out) { return RegNormaliseKey(key, out); }

// Refuses null and control characters below 0x20 other than tab, line feed and carriage return.
// Length is counted in UTF-16 units, so a surrogate pair counts as two, and exactly REG_TEXT_CHARS
// units still pass.
bool TextAllowed(const char16_t* text) {
    if (!text)
        return false;
    unsigned length = 0;
    for (const char16_t* p = text; *p; ++p, ++length) {
        if (*p < 0x20 && *p != u'\t' && *p != u'\n' && *p != u'\r')
            return false;
    }
    return length <= REG_TEXT_CHARS;
}

// The key must exist already, as a write does not create it. A null name stands for the empty
// name, and an existing value is replaced whole, its type included.
bool WriteValue(RegRoot root, const char16_t* key, const char16_t* name, RegValueData&& value) {
    TString<char16_t> path;
    if (!Key(key, &path) || !TextAllowed(name ? name : u""))
        return false;
    value.name = name ? name : u"";
    return Modify(root, [&](RegData& data) {
        RegKeyData* found = data.FindKey(path.Str());
        if (!found)
            return REG_CHANGE_REFUSE;
        if (RegValueData* existing = data.FindValue(found, value.name.Str()))
            *existing = std::move(value);
        else
            found->values.Add(std::move(value));
        return REG_CHANGE_WRITE;
    });
}

// The result points into data, so the caller must keep data alive and unchanged while using it. No
// lock is taken: the rename in Store means a reader opens either the old file or the new one, each
// complete.
const RegValueData* ReadValue(RegRoot root, const char16_t* key, const char16_t* name, RegData* data) {
    TString<char16_t> path;
    if (root >= REG_ROOTS || !Key(key, &path) || !Load(root, data))
        return nullptr;
    return data->FindValue(data->FindKey(path.Str()), name);
}

}  // namespace

bool RegGetRootFile(RegRoot root, unsigned chars, char16_t* path) {
    char16_t folder[ENV_MAX_PATH];
    if (root >= REG_ROOTS || !RootFolder(root, ENV_MAX_PATH, folder)) {
        if (chars)
            path[0] = 0;
        return false;
    }
    const int written = StrPrintf(path, chars, u"%s/%s", folder, REG_FILE_NAME);
    return written > 0 && static_cast<unsigned>(written) < chars - 1;
}

bool RegKeyExists(RegRoot root, const char16_t* key) {
    TString<char16_t> path;
    RegData data;
    return root < REG_ROOTS && Key(key, &path) && Load(root, &data) && data.FindKey(path.Str());
}

bool RegCreateKey(RegRoot root, const char16_t* key) {
    TString<char16_t> path;
    if (!Key(key, &path))
        return false;
    return Modify(root, [&](RegData& data) {
        bool added = false;
        // Every key above it too, as the system registry makes them.
        for (unsigned i = 0; i <= path.Length(); ++i) {
            if (i < path.Length() && path.Str()[i] != u'\\')
                continue;
            TString<char16_t> prefix;
            prefix.Append(path.Str(), 0, i);
            if (!data.FindKey(prefix.Str())) {
                data.keys.New().path = prefix;
                added = true;
            }
        }
        return added ? REG_CHANGE_WRITE : REG_CHANGE_NONE;
    });
}

bool RegDeleteKey(RegRoot root, const char16_t* key) {
    TString<char16_t> path;
    if (!Key(key, &path))
        return false;
    return Modify(root, [&](RegData& data) {
        RegKeyData* found = data.FindKey(path.Str());
        if (!found)
            return REG_CHANGE_NONE;
        // Only a key without subkeys can go, together with its values; a key that is absent
        // already counts as deleted.
        if (data.HasSubkeys(path.Str()))
            return REG_CHANGE_REFUSE;
        // FindKey returns a pointer into the array, so the subtraction gives the element's index.
        data.keys.RemoveAt(static_cast<unsigned>(found - data.keys.Data()));
        return REG_CHANGE_WRITE;
    });
}

// A value of another type counts as not found and gives empty text. The return value tells whether
// the string exists, not whether it fitted into chars.
bool RegReadString(RegRoot root, const char16_t* key, const char16_t* name, unsigned chars, char16_t* text) {
    RegData data;
    const RegValueData* value = ReadValue(root, key, name, &data);
    const bool found = value && value->type == REG_TYPE_STRING;
    if (chars)
        StrCopy(text, found ? value->text.Str() : u"", chars);
    return found;
}

// The number is written on every path, 0 when nothing suitable is found, so the pointer must be
// valid and only the return value tells a stored 0 from a missing one.
bool RegReadDword(RegRoot root, const char16_t* key, const char16_t* name, uint32_t* number) {
    RegData data;
    const RegValueData* value = ReadValue(root, key, name, &data);
    const bool found = value && value->type == REG_TYPE_DWORD;
    *number = found ? value->number : 0;
    return found;
}

bool RegWriteString(RegRoot root, const char16_t* key, const char16_t* name, const char16_t* text) {
    // Checked before the assignment below, so null text never reaches it and a refused text leaves
    // the store's files untouched.
    if (!TextAllowed(text))
        return false;
    RegValueData value;
    value.type = REG_TYPE_STRING;
    value.text = text;
    return WriteValue(root, key, name, std::move(value));
}

bool RegWriteDword(RegRoot root, const char16_t* key, const char16_t* name, uint32_t number) {
    RegValueData value;
    value.type = REG_TYPE_DWORD;
    value.number = number;
    return WriteValue(root, key, name, std::move(value));
}

bool RegDeleteValue(RegRoot root, const char16_t* key, const char16_t* name) {
    TString<char16_t> path;
    if (!Key(key, &path))
        return false;
    return Modify(root, [&](RegData& data) {
        RegKeyData* found = data.FindKey(path.Str());
        RegValueData* value = data.FindValue(found, name);
        // A missing value is reported as success, and the file is not rewritten.
        if (!value)
            return REG_CHANGE_NONE;
        found->values.RemoveAt(static_cast<unsigned>(value - found->values.Data()));
        return REG_CHANGE_WRITE;
    });
}
