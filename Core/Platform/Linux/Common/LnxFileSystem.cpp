/*
 * Implements the program's file operations: queries, opening, copying, moving, deleting, folder
 * trees and searching. UTF-16 paths are turned into absolute UTF-8 ones by SystemPath, and a path
 * that cannot be converted counts as a failure. Functions that create folders translate errno
 * through CreateResult, which tells an existing folder from an existing file. The size, time and
 * type queries follow links, while deleting and removing look at the link itself and leave its
 * target alone. No state is kept between calls; descriptors are held by CFd until a directory
 * listing takes them over.
 */
#include "Core/Platform/Linux/Common/LnxFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Linux/Exe/ExeSysError.h"

namespace {

constexpr unsigned SYSTEM_PATH_BYTES = ENV_MAX_PATH * 3;
constexpr unsigned FOLDER_MODE = 0777;  // the user's umask narrows it
constexpr size_t COPY_CHUNK = 64 * 1024;
// Deeper trees are not removed: each level holds a descriptor and a frame.
constexpr unsigned REMOVE_DEPTH_MAX = 512;

// text is valid only while ok is true; for a null path it is not even filled. A relative path is
// resolved when the object is made, so a later change of the working folder does not affect it.
struct SystemPath {
    char text[SYSTEM_PATH_BYTES];
    bool ok;

    explicit SystemPath(const char16_t* path) : ok(path && LnxPathToSystem(path, text, sizeof text)) {}
};

bool StatPath(const char16_t* path, struct stat* st) {
    const SystemPath system(path);
    return system.ok && stat(system.text, st) == 0;
}

// mkdir fails the same way for an existing file and an existing folder, so the path is looked at
// again: a folder, or a link to one, counts as success or as already existing, and anything else
// keeps the file-exists result.
int CreateResult(int error, const char* path, bool reportExisting) {
    const int result = ExeSysErrorToCreateDirectory(error);
    if (result == FILE_CREATE_DIR_FILE_EXISTS) {
        struct stat st;
        if (stat(path, &st) == 0 && S_ISDIR(st.st_mode))
            return reportExisting ? FILE_CREATE_DIR_ALREADY_EXISTS : FILE_CREATE_DIR_OK;
    }
    return result;
}

// Copies src to dst, reporting progress; a cancel removes the destination.
// exclusive: fail when dst exists instead of overwriting it.
bool CopyFile(const char* src, const char* dst, bool exclusive, FileCopyProgress callback, void* param) {
    const CFd in(open(src, O_RDONLY | O_CLOEXEC));
    if (!in)
        return false;
    struct stat st;
    if (fstat(in.Get(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // A new file starts at 0600, so that other users cannot read it before the source's
    // permissions are set at the end.
    CFd out(open(dst, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (exclusive ? O_EXCL : 0), 0600));
    if (!out)
        return false;
    char* chunk = static_cast<char*>(MEM_ALLOC(COPY_CHUNK, MemCategoryGetPlatform()));
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in.Get(), chunk, COPY_CHUNK);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t wrote = write(out.Get(), chunk + done, static_cast<size_t>(got - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            ok = wrote > 0;
            done += wrote > 0 ? wrote : 0;
        }
        // The callback gets the size of this chunk, not the running total: a file of 150,000 bytes
        // read in full chunks reports 65,536, 65,536 and 18,928.
        if (ok && callback && !callback(static_cast<uint64_t>(got), param))
            ok = false;
        if (!ok)
            break;
    }
    if (ok) {
        // The copy keeps the source's permissions and last-write time.
        fchmod(out.Get(), st.st_mode & 07777);
        // Set after the last write, since a write would move the last-write time again.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out.Get(), times);
    }
    MEM_FREE(chunk);
    // A failed close of the copy can be the write that did not make it.
    ok = out.Close() && ok;
    // Close stands on the left of the && above so that it runs after a failed copy too; the
    // incomplete file is then removed.
    if (!ok)
        unlink(dst);
    return ok;
}

// Removes everything inside the open folder without following links.
bool RemoveContents(int folder, unsigned depth) {
    if (depth > REMOVE_DEPTH_MAX)
        return false;
    // closedir closes the descriptor its listing was made from. The duplicate leaves folder open
    // for the caller, which owns it.
    CFd listing(dup(folder));
    DIR* dir = listing ? fdopendir(listing.Get()) : nullptr;
    if (!dir)
        return false;
    // The listing owns the duplicate from here on.
    listing.Release();
    bool ok = true;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])))
            continue;
        struct stat st;
        // Names are looked up relative to the open folder, so the removal stays in it even when
        // its path is renamed meanwhile.
        if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const CFd child(openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            const bool emptied = child && RemoveContents(child.Get(), depth + 1);
            // ok stands last so that the removal is tried even after an earlier failure: one entry
            // that stays does not keep the others.
            ok = emptied && unlinkat(folder, name, AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = unlinkat(folder, name, 0) == 0 && ok;
        }
    }
    closedir(dir);
    return ok;
}

// '*' and '?' over the name, ASCII case ignored.
bool MatchPattern(const char16_t* pattern, const char16_t* name) {
    auto fold = [](char16_t ch) { return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 32) : ch; };
    const char16_t* star = nullptr;
    const char16_t* resume = nullptr;
    while (*name) {
        // The latest star is remembered and at first matches nothing. On a later mismatch it takes
        // one more character and matching starts again behind it: *.txt against a.b.txt fails at
        // the b, and succeeds once the star covers a.b.
        if (*pattern == u'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == u'?' || (*pattern && fold(*pattern) == fold(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == u'*')
        ++pattern;
    return !*pattern;
}

bool MatchesSpec(const char16_t* pattern, const char16_t* name) {
    // MatchPattern would demand a dot; here the pattern stands for every name, README included.
    if (!StrCmp(pattern, u"*.*"))
        return true;
    return MatchPattern(pattern, name);
}

// For a link, kind, size and lastWrite describe its target, and only the link field tells that it
// is one. If the target cannot be reached they describe the link itself.
struct FoundEntry {
    unsigned kind;
    bool link;
    uint64_t size;
    FileTime lastWrite;
};

bool DescribeEntry(int folder, const char* name, FoundEntry* found) {
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    found->link = S_ISLNK(st.st_mode);
    if (found->link) {
        struct stat target;
        if (fstatat(folder, name, &target, 0) == 0)
            st = target;
    }
    found->kind = 0;
    if (S_ISDIR(st.st_mode))
        found->kind |= FILE_KIND_FOLDER;
    else
        found->kind |= FILE_KIND_FILE;
    // Pipes, sockets and devices get the system flag on top of the file flag. A link is still seen
    // as one here only when its target could not be reached, and it counts as a plain file.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        found->kind |= FILE_KIND_SYSTEM;
    if (name[0] == '.')
        found->kind |= FILE_KIND_HIDDEN;
    found->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    found->lastWrite = LnxFileTimeOf(st.st_mtim);
    return true;
}

// An entry needs leave for each of its flags: a hidden pipe passes only with both FILE_FIND_HIDDEN
// and FILE_FIND_SYSTEM.
bool KindAllowed(unsigned kind, unsigned flags) {
    if ((kind & FILE_KIND_HIDDEN) && !(flags & FILE_FIND_HIDDEN))
        return false;
    return !(kind & FILE_KIND_SYSTEM) || (flags & FILE_FIND_SYSTEM);
}

}  // namespace

// Counts in ticks of 100 ns: a tv_nsec of 500,000,000 adds 5,000,000. Smaller parts are cut off.
FileTime LnxFileTimeOf(const timespec& time) {
    return static_cast<FileTime>(time.tv_sec) * TIME_TICKS_PER_SECOND + static_cast<FileTime>(time.tv_nsec) / 100 +
           TIME_FILETIME_UNIX;
}

// On failure out is emptied, not cut, since a shortened path could name another file.
bool LnxPathToSystem(const char16_t* path, char* out, unsigned outBytes) {
    char16_t full[ENV_MAX_PATH];
    if (!EnvGetFullPath(path, ENV_MAX_PATH, full) || StrCalcUtf8Bytes(full) > outBytes) {
        if (outBytes)
            out[0] = 0;
        return false;
    }
    StrConvertWideToUtf8(out, full, outBytes);
    return true;
}

// For /a//b/ the trailing slash is cut and mkdir is called for /a and /a//b. Existing folders on
// the way are accepted; reportExisting concerns the last one alone. The root needs no call and
// answers FILE_CREATE_DIR_OK. A failure leaves the parents already made in place.
int LnxCreateDirectoryTree(const char* path, unsigned mode, bool reportExisting) {
    char prefix[SYSTEM_PATH_BYTES];
    unsigned length = StrLen(path);
    if (length >= sizeof prefix)
        return FILE_CREATE_DIR_FAILED;
    while (length > 1 && path[length - 1] == '/')
        --length;
    StrCopy(prefix, path, length + 1);
    // Each prefix that ends a component, leading and doubled separators skipped.
    for (unsigned i = 1; i <= length; ++i) {
        if ((i < length && prefix[i] != '/') || prefix[i - 1] == '/')
            continue;
        const bool last = i == length;
        const char saved = prefix[i];
        prefix[i] = 0;
        const int result = mkdir(prefix, mode) == 0 ? FILE_CREATE_DIR_OK
                                                    : CreateResult(errno, prefix, last && reportExisting);
        prefix[i] = saved;
        if (result != FILE_CREATE_DIR_OK)
            return result;
    }
    return FILE_CREATE_DIR_OK;
}

bool FileExists(const char16_t* path) {
    struct stat st;
    return StatPath(path, &st) && !S_ISDIR(st.st_mode);
}

bool FileIsDirectory(const char16_t* path) {
    struct stat st;
    return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

bool FileIsRegular(const char16_t* path) {
    struct stat st;
    return StatPath(path, &st) && S_ISREG(st.st_mode);
}

CFd FileOpenForRead(const char16_t* path, unsigned flags) {
    const SystemPath system(path);
    if (!system.ok)
        return CFd();
    const bool secret = flags & FILE_OPEN_READ_PRIVATE;
    const int direct = flags & FILE_OPEN_READ_UNBUFFERED ? O_DIRECT : 0;
    CFd fd(open(system.text, O_RDONLY | O_CLOEXEC | direct | (secret ? O_NOFOLLOW : 0)));
    struct stat st;
    // The tests run on the open descriptor, so they hold for the very file that will be read. Mode
    // 0600 passes; 0640 fails, as 0640 & 077 leaves 040.
    if (fd && secret &&
        (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077)))
        fd.Reset();
    return fd;
}

CFd FileCreatePrivate(const char16_t* path) {
    const SystemPath system(path);
    return system.ok ? CFd(open(system.text, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) : CFd();
}

CFd FileOpenPrivateForAppend(const char16_t* path, uint64_t* outSize) {
    if (outSize)
        *outSize = 0;
    const SystemPath system(path);
    if (!system.ok)
        return CFd();
    CFd fd(open(system.text, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat st;
    // FileOpenForRead refuses a private file that others can access; this one narrows it to 0600
    // and goes on. The order matters: the mode is changed only after the type and owner tests have
    // passed.
    if (!fd || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 077) && fchmod(fd.Get(), 0600) != 0))
        return CFd();
    if (outSize)
        *outSize = static_cast<uint64_t>(st.st_size);
    return fd;
}

// True only when nobody has a write bit; a path that cannot be looked up is not read-only.
bool FileIsReadOnly(const char16_t* path) {
    struct stat st;
    return StatPath(path, &st) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

bool FileIsWritableByUs(const char16_t* path) {
    // access() answers for this process: its user, and a file system that
    // was mounted read-only.
    const SystemPath system(path);
    return system.ok && access(system.text, W_OK) == 0;
}

// 0 also stands for a folder or a path that cannot be looked up, so it does not prove that an
// empty file exists.
uint64_t FileGetSize(const char16_t* path) {
    struct stat st;
    return StatPath(path, &st) && !S_ISDIR(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

FileTime FileGetLastWriteTime(const char16_t* path) {
    struct stat st;
    return StatPath(path, &st) ? LnxFileTimeOf(st.st_mtim) : 0;
}

// A link to a folder can be deleted here, as lstat sees the link; a folder cannot.
bool FileDelete(const char16_t* path) {
    const SystemPath system(path);
    struct stat st;
    return system.ok && lstat(system.text, &st) == 0 && !S_ISDIR(st.st_mode) && unlink(system.text) == 0;
}

bool FileMove(const char16_t* src, const char16_t* dst) {
    ASSERT(src);
    ASSERT(dst);
    const SystemPath from(src), to(dst);
    if (!from.ok || !to.ok)
        return false;
    if (renameat2(AT_FDCWD, from.text, AT_FDCWD, to.text, RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename.
        struct stat st;
        if (lstat(to.text, &st) == 0)
            return false;
        return rename(from.text, to.text) == 0;
    }
    // A rename cannot cross file systems, so a regular file is copied and its source then removed.
    // When that removal fails the answer is false although the copy exists.
    if (errno != EXDEV)
        return false;
    struct stat st;
    if (lstat(from.text, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return CopyFile(from.text, to.text, true, nullptr, nullptr) && unlink(from.text) == 0;
}

bool FileCopy(const char16_t* src, const char16_t* dst) { return FileCopyWithProgress(src, dst, nullptr, nullptr); }

// An existing destination is overwritten, and it is removed when the copy fails or is cancelled.
bool FileCopyWithProgress(const char16_t* src, const char16_t* dst, FileCopyProgress callback, void* param) {
    ASSERT(src);
    ASSERT(dst);
    const SystemPath from(src), to(dst);
    return from.ok && to.ok && CopyFile(from.text, to.text, false, callback, param);
}

int FileCreateDirectory(const char16_t* path, bool reportExisting) {
    const SystemPath system(path);
    if (!system.ok)
        return FILE_CREATE_DIR_FAILED;
    if (mkdir(system.text, FOLDER_MODE) == 0)
        return FILE_CREATE_DIR_OK;
    return CreateResult(errno, system.text, reportExisting);
}

int FileCreateDirectoryTree(const char16_t* path, bool reportExisting) {
    const SystemPath system(path);
    if (!system.ok)
        return FILE_CREATE_DIR_FAILED;
    return LnxCreateDirectoryTree(system.text, FOLDER_MODE, reportExisting);
}

int FileCreatePrivateDirectoryTree(const char16_t* path) {
    const SystemPath system(path);
    if (!system.ok)
        return FILE_CREATE_DIR_FAILED;
    const int result = LnxCreateDirectoryTree(system.text, 0700, false);
    // mkdir leaves the mode of an existing folder alone, so the last folder is set to 0700 here.
    // Existing parents stay as they are.
    if (result == FILE_CREATE_DIR_OK && chmod(system.text, 0700) != 0)
        return CreateResult(errno, system.text, false);
    return result;
}

bool FileRemoveDirectory(const char16_t* path) {
    const SystemPath system(path);
    struct stat st;
    return system.ok && lstat(system.text, &st) == 0 && S_ISDIR(st.st_mode) && rmdir(system.text) == 0;
}

bool FileRemoveDirectoryTree(const char16_t* path) {
    const SystemPath system(path);
    struct stat st;
    if (!system.ok || lstat(system.text, &st) != 0)
        return false;
    // A link to a folder is removed as a link: its target stays untouched.
    if (!S_ISDIR(st.st_mode))
        return S_ISLNK(st.st_mode) && unlink(system.text) == 0;
    bool emptied;
    {
        const CFd folder(open(system.text, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder)
            return false;
        emptied = RemoveContents(folder.Get(), 0);
    }
    return emptied && rmdir(system.text) == 0;
}

bool FileGetFreeSpace(const char16_t* folder, uint64_t* freeSpace) {
    ASSERT(freeSpace);
    if (!freeSpace)
        return false;
    *freeSpace = 0;
    const SystemPath system(folder);
    struct statvfs info;
    if (!system.ok || statvfs(system.text, &info) != 0)
        return false;
    // The blocks free to the caller never exceed the total free blocks.
    *freeSpace = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
}

void FileFindFiles(const char16_t* fileSpec, unsigned flags, IFileFindNotify* notify) {
    ASSERT(fileSpec);
    ASSERT(notify);
    if (!fileSpec || !notify)
        return;
    const char16_t* pattern = PathGetFileNamePtr(fileSpec);
    char16_t folder[ENV_MAX_PATH];
    StrCopy(folder, fileSpec, static_cast<unsigned>(pattern - fileSpec) + 1 < ENV_MAX_PATH
                                  ? static_cast<unsigned>(pattern - fileSpec) + 1
                                  : ENV_MAX_PATH);
    const SystemPath system(folder[0] ? folder : u".");
    CFd dirFd(system.ok ? open(system.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    DIR* dir = dirFd ? fdopendir(dirFd.Get()) : nullptr;
    if (!dir) {
        // errno must be read before another call can change it. A missing folder is an ordinary
        // empty result and is not logged.
        const int error = system.ok ? errno : ENAMETOOLONG;
        if (error != ENOENT && error != ENOTDIR)
            LogPrintf(LOG_ERROR, u"FileFindFiles(%s) failed %#x", fileSpec, static_cast<unsigned>(error));
        return;
    }
    // The listing owns the descriptor from here on; closedir closes it.
    const int listingFd = dirFd.Release();
    const bool recurse = (flags & FILE_FIND_RECURSE) || StrStr(fileSpec, u"**");
    char16_t name[ENV_MAX_PATH];
    char16_t fullPath[ENV_MAX_PATH];
    // Subfolders to search after this folder's matches, by name.
    TArray<char16_t> subfolders;
    while (const dirent* entry = readdir(dir)) {
        const char* systemName = entry->d_name;
        if (systemName[0] == '.' && (!systemName[1] || (systemName[1] == '.' && !systemName[2])))
            continue;
        FoundEntry found;
        if (!DescribeEntry(listingFd, systemName, &found) || !LnxTextFromSystem(systemName, ENV_MAX_PATH, name))
            continue;
        if (!KindAllowed(found.kind, flags))
            continue;
        // Noted before the test for wanted entries, so that a folder whose name does not match the
        // pattern is still searched. Links to folders are not entered; one that leads to a parent
        // would make the search run in circles.
        if (recurse && (found.kind & FILE_KIND_FOLDER) && !found.link) {
            for (const char16_t* p = name; *p; ++p)
                subfolders.Add(*p);
            subfolders.Add(0);
        }
        const bool wanted = (found.kind & FILE_KIND_FOLDER) ? (flags & FILE_FIND_FOLDERS) : (flags & FILE_FIND_FILES);
        if (!wanted || !MatchesSpec(pattern, name))
            continue;
        PathJoin(fullPath, folder, name, ENV_MAX_PATH);
        // Size and time go out as low and high halves: 5 GiB gives 1,073,741,824 and 1.
        notify->FileFound(found.kind, static_cast<uint32_t>(found.size), static_cast<uint32_t>(found.size >> 32),
                          static_cast<uint32_t>(found.lastWrite), static_cast<uint32_t>(found.lastWrite >> 32),
                          fullPath);
    }
    closedir(dir);
    // The names lie one after another, each with its terminator: ab and c start at 0 and 3, and 5
    // ends the loop. The listing is closed by now, so the recursion does not pile up descriptors.
    for (unsigned at = 0; at < subfolders.Count(); at += StrLen(&subfolders[at]) + 1) {
        char16_t subfolder[ENV_MAX_PATH];
        PathJoin(subfolder, folder, &subfolders[at], ENV_MAX_PATH);
        char16_t subSpec[ENV_MAX_PATH];
        PathJoin(subSpec, subfolder, pattern, ENV_MAX_PATH);
        // A spec that reaches the limit may have been cut and would search the wrong place, so
        // that subfolder is skipped.
        if (StrLen(subSpec) + 1 < ENV_MAX_PATH)
            FileFindFiles(subSpec, flags, notify);
    }
}
