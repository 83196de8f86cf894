/*
 * Puts argument checks and fixed-size path buffers around the platform's environment and file
 * calls, and keeps no state between calls. The program's folder is derived from its file path, and
 * the current directory is set from that folder. Creating or removing a single folder first forms
 * the full path, while tree removal and file search hand over the path as given.
 */
#include "Services/Path/PathSvc.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Path.h"

namespace {

constexpr unsigned FIND_GROW_CHUNK = 64;

// Turns each match reported by FileFindFiles into a record at the end of the caller's array, which
// it does not own.
class CFoundFiles final : public IFileFindNotify {
public:
    explicit CFoundFiles(TArray<PathFoundFile>* array) : m_array(array) {}

    void FileFound(unsigned kindFlags, uint32_t sizeLow, uint32_t sizeHigh, uint32_t lastWriteLow,
                   uint32_t lastWriteHigh, const char16_t* fullPath) override {
        PathFoundFile& found = m_array->New();
        found.kindFlags = kindFlags;
        found.sizeLow = sizeLow;
        found.sizeHigh = sizeHigh;
        found.lastWriteLow = lastWriteLow;
        found.lastWriteHigh = lastWriteHigh;
        StrCopy(found.name, fullPath, PATH_FOUND_NAME_CHARS);
    }

private:
    TArray<PathFoundFile>* m_array;
};

}  // namespace

void PathGetProgramFile(char16_t* dst, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    if (!dst || !dstChars)
        return;
    char16_t path[ENV_MAX_PATH];
    // A failed lookup yields an empty string instead of whatever the buffer held.
    if (!EnvGetModuleFileName(ENV_MAX_PATH, path))
        path[0] = 0;
    StrCopy(dst, path, dstChars);
}

void PathGetProgramDirectory(char16_t* dst, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    if (!dst || !dstChars)
        return;
    char16_t path[ENV_MAX_PATH];
    PathGetProgramFile(path, ENV_MAX_PATH);
    PathGetDirectory(dst, path, dstChars);
}

bool PathSetCurrentToProgramDirectory() {
    char16_t folder[ENV_MAX_PATH];
    PathGetProgramDirectory(folder, ENV_MAX_PATH);
    return folder[0] && EnvSetCurrentDirectory(folder);
}

bool PathGetFull(char16_t* dst, const char16_t* src, unsigned dstChars) {
    ASSERT(dst);
    ASSERT(src);
    if (!dst || !dstChars)
        return false;
    if (src && EnvGetFullPath(src, dstChars, dst))
        return true;
    dst[0] = 0;
    return false;
}

unsigned PathCreateDirectory(const char16_t* path, unsigned flags) {
    ASSERT(path);
    char16_t full[ENV_MAX_PATH];
    if (!path || !EnvGetFullPath(path, ENV_MAX_PATH, full))
        return PATH_DIR_FAILED;
    const bool reportExisting = flags & PATH_CREATE_REPORT_EXISTING;
    const int result = (flags & PATH_CREATE_PARENTS) ? FileCreateDirectoryTree(full, reportExisting)
                                                     : FileCreateDirectory(full, reportExisting);
    // The file layer's code passes through unchanged, so its numbers have to agree with
    // PathDirResult.
    return static_cast<unsigned>(result);
}

bool PathRemoveDirectory(const char16_t* path, unsigned flags) {
    ASSERT(path);
    char16_t full[PATH_MAX_CHARS];
    if (!path || !PathGetFull(full, path, PATH_MAX_CHARS))
        return false;
    bool removed = FileRemoveDirectory(full);
    // The answer concerns the named folder alone: a parent that cannot be removed does not turn it
    // false.
    const bool result = removed;
    if (!(flags & PATH_REMOVE_PARENTS))
        return result;
    unsigned length = StrLen(full);
    // From /a/b/c the loop tries /a/b, then /a; the next cut reaches 0 and ends it before the
    // root. The first removal that fails also ends it.
    while (removed) {
        // Cut the last component and every separator before it.
        unsigned cut = length;
        while (cut && !PathIsSlash(full[cut - 1]))
            --cut;
        while (cut && PathIsSlash(full[cut - 1]))
            --cut;
        if (cut == length || !cut)
            break;
        length = cut;
        full[length] = 0;
        removed = FileRemoveDirectory(full);
    }
    return result;
}

bool PathRemoveDirectoryTree(const char16_t* path) {
    ASSERT(path);
    return path && FileRemoveDirectoryTree(path);
}

void PathFindFiles(TArray<PathFoundFile>* array, const char16_t* pattern, unsigned flags) {
    ASSERT(array);
    ASSERT(pattern);
    if (!array || !pattern)
        return;
    // A record takes 540 bytes, so the array grows by at least 64 records, 34,560 bytes, at a
    // time. The new chunk stays set on the caller's array.
    if (array->Chunk() == ARRAY_CHUNK_DOUBLE || array->Chunk() < FIND_GROW_CHUNK)
        array->SetChunk(FIND_GROW_CHUNK);
    CFoundFiles found(array);
    FileFindFiles(pattern, flags, &found);
}
