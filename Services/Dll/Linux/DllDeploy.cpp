#include "Services/Dll/DllDeploy.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/LaunchExe/LaunchExe.h"

namespace {

constexpr mode_t PRIVATE_FOLDER_MODE = 0700;
constexpr mode_t PRIVATE_FILE_MODE = 0600;

struct Record : CDeployedDll {
    char16_t path[ENV_MAX_PATH];
    char folder[ENV_MAX_PATH];
    char file[ENV_MAX_PATH];
    CRefCount refCount{0};
    void* module = nullptr;
    Record* next = nullptr;
};

Record* Of(const CDeployedDll* dll) { return static_cast<Record*>(const_cast<CDeployedDll*>(dll)); }

constinit CCriticalSection s_lock;
Record* s_records;  // under s_lock
const DllArchiveReader* s_reader;

void ToUtf8(const char16_t* text, char* out, unsigned bytes) { StrConvertWideToUtf8(out, text, bytes); }

// Opens (making it when missing) the private folder for the copy; false with
// the error when the folder is missing, not a folder, not the user's own or
// open to others.
bool OpenFolder(const char* path, CFd* folder, int* error) {
    if (mkdir(path, PRIVATE_FOLDER_MODE) != 0 && errno != EEXIST) {
        *error = errno;
        return false;
    }
    folder->Reset(open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (!*folder || fstat(folder->Get(), &info) != 0) {
        *error = errno;
        return false;
    }
    if (info.st_uid != geteuid() || (info.st_mode & 077)) {
        *error = EACCES;
        return false;
    }
    return true;
}

Record* Find(const char16_t* path) {
    for (Record* r = s_records; r; r = r->next) {
        if (!StrCmpI(r->path, path))
            return r;
    }
    return nullptr;
}

void Unlink(Record* record) {
    for (Record** at = &s_records; *at; at = &(*at)->next) {
        if (*at == record) {
            *at = record->next;
            return;
        }
    }
}

void RemoveCopy(const Record* record) {
    // A library loaded in place has no copy.
    if (record->file[0] && unlink(record->file) == 0)
        rmdir(record->folder);
}

}  // namespace

void DllSetArchiveReader(const DllArchiveReader* reader) {
    CCriticalSectionScope scope(s_lock);
    s_reader = reader;
}

void CDeployedDll::AddRef() { Of(this)->refCount.AddRef(); }

unsigned CDeployedDll::GetRefCount() const {
    return Of(this)->refCount.Count();
}

const char16_t* CDeployedDll::GetPath() const { return Of(this)->path; }

void* CDeployedDll::GetProc(const char* name) const { return dlsym(Of(this)->module, name); }

void CDeployedDll::Release() {
    Record* record = Of(this);
    CCriticalSectionScope scope(s_lock);
    if (!record->refCount.Release())
        return;
    // One unload for the one load.
    if (dlclose(record->module) == 0)
        RemoveCopy(record);
    Unlink(record);
    MemDelete(record);
}

bool DllDeployLoad(const char16_t* archiveName, const char16_t* fileName, const char16_t* folderName,
                   CDeployedDll** dllRef) {
    ASSERT(dllRef);
    if (*dllRef) {
        (*dllRef)->Release();
        *dllRef = nullptr;
    }
    ASSERT(archiveName && fileName && folderName);
    CCriticalSectionScope scope(s_lock);
    if (!s_reader || !s_reader->isArchiveName(archiveName)) {
        char name[ENV_MAX_PATH];
        ToUtf8(archiveName, name, sizeof name);
        return dlopen(name, RTLD_NOW | RTLD_LOCAL) != nullptr;
    }

    // The copy goes to the user's private cache folder, never a shared one.
    char16_t cache[ENV_MAX_PATH], folder[ENV_MAX_PATH], target[ENV_MAX_PATH];
    if (!EnvGetStandardFolder(ENV_FOLDER_CACHE, ENV_MAX_PATH, cache)) {
        LogPrintf(LOG_ERROR, u"DllDeployLoad: unable to create directory '%s', error %u", folderName, EACCES);
        return false;
    }
    StrPrintf(folder, ENV_MAX_PATH, u"%s/%s", cache, folderName);
    StrPrintf(target, ENV_MAX_PATH, u"%s/%s", folder, fileName);
    if (Record* shared = Find(target)) {
        shared->refCount.AddRef();
        *dllRef = shared;
        return true;
    }

    TMemOwner<Record> record(MemNew<Record>(MemCategoryGetServices()));
    StrCopy(record->path, target, ENV_MAX_PATH);
    ToUtf8(folder, record->folder, sizeof record->folder);
    ToUtf8(target, record->file, sizeof record->file);
    char fileUtf8[ENV_MAX_PATH];
    ToUtf8(fileName, fileUtf8, sizeof fileUtf8);

    CFd dir;
    int error = 0;
    if (!OpenFolder(record->folder, &dir, &error)) {
        LogPrintf(LOG_ERROR, u"DllDeployLoad: unable to create directory '%s', error %u", folder, error);
        return false;
    }
    // A stale copy of an earlier run goes first; the new one is made
    // exclusively, so nothing planted under the name is ever opened.
    if (unlinkat(dir.Get(), fileUtf8, 0) != 0 && errno != ENOENT)
        LogPrintf(LOG_ERROR, u"Delay Load Dll Deploy: failed to delete existing copy of %s", target);
    CFd file(openat(dir.Get(), fileUtf8, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PRIVATE_FILE_MODE));
    if (!file) {
        LogPrintf(LOG_ERROR, u"DllDeployLoad: failed to create %s, error %u", target, static_cast<unsigned>(errno));
        return false;
    }
    TArray<uint8_t> content;
    if (!s_reader->read(archiveName, &content) || !FdWriteAll(file.Get(), content.Data(), content.Count())) {
        LogPrintf(LOG_ERROR, u"DllDeployLoad: failed to create %s, error %u", target, static_cast<unsigned>(EIO));
        RemoveCopy(record.Get());
        return false;
    }
    // Checked and loaded through the one descriptor.
    if (!LaunchVerifyDescriptor(file.Get())) {
        LogPrintf(LOG_ERROR, u"DllDeployLoad: %s is not signed by a trusted key", target);
        RemoveCopy(record.Get());
        return false;
    }
    char self[64];
    StrPrintf(self, sizeof self, "/proc/self/fd/%i", file.Get());
    record->module = dlopen(self, RTLD_NOW | RTLD_LOCAL);
    if (!record->module) {
        LogPrintfA(LOG_ERROR, "DllDeployLoad: %s", dlerror());
        RemoveCopy(record.Get());
        return false;
    }
    record->refCount.Reset(1);
    record->next = s_records;
    s_records = record.Get();
    *dllRef = record.Release();
    return true;
}

CDeployedDll* DllLoadFromProgramFolder(const char16_t* fileName) {
    ASSERT(fileName);
    char16_t program[ENV_MAX_PATH], path[ENV_MAX_PATH];
    if (!EnvGetModuleFileName(ENV_MAX_PATH, program))
        return nullptr;
    char16_t* slash = nullptr;
    for (char16_t* at = program; *at; ++at) {
        if (*at == u'/')
            slash = at;
    }
    if (!slash)
        return nullptr;
    *slash = 0;
    StrPrintf(path, ENV_MAX_PATH, u"%s/%s", program, fileName);

    CCriticalSectionScope scope(s_lock);
    if (Record* shared = Find(path)) {
        shared->refCount.AddRef();
        return shared;
    }
    char utf8[ENV_MAX_PATH];
    ToUtf8(path, utf8, sizeof utf8);
    void* module = dlopen(utf8, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        LogPrintfA(LOG_ERROR, "DllLoadFromProgramFolder: %s", dlerror());
        return nullptr;
    }
    TMemOwner<Record> record(MemNew<Record>(MemCategoryGetServices()));
    StrCopy(record->path, path, ENV_MAX_PATH);
    record->module = module;
    record->refCount.Reset(1);
    record->next = s_records;
    s_records = record.Get();
    return record.Release();
}

void DllShutdown() {
    CCriticalSectionScope scope(s_lock);
    if (!s_records)
        return;
    ASSERTFMT(false, "Dll leaked: %S", s_records->path);
    while (Record* record = s_records) {
        s_records = record->next;
        MemDelete(record);
    }
}
