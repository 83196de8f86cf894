// The user's data-protection key file. The folder is opened once without
// following links and every step works relative to it, so a link planted
// on the way cannot redirect the key. A new key is written to a private
// temporary file and linked into place, so that two processes starting at
// once agree on one key and nobody reads a half-written one.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include <cerrno>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Handle.h"
#include "Services/Crypt/CptProtect.h"

namespace {

constexpr int KEY_FOLDER_MODE = 0700;
constexpr int PRIVATE_FILE_MODE = 0600;

unsigned OpenProductFolder(CFd* folder) {
    char16_t wide[ENV_MAX_PATH];
    if (!EnvGetStandardFolder(ENV_FOLDER_DATA, ENV_MAX_PATH, wide))
        return CRYPT_PROTECT_ERROR_NO_FOLDER;
    char path[ENV_MAX_PATH];
    StrConvertWideToUtf8(path, wide, sizeof path);
    CFd data(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data)
        return static_cast<unsigned>(errno);
    char product[64];
    StrConvertWideToUtf8(product, ENV_PRODUCT_FOLDER, sizeof product);
    if (mkdirat(data.Get(), product, KEY_FOLDER_MODE) != 0 && errno != EEXIST)
        return static_cast<unsigned>(errno);
    folder->Reset(openat(data.Get(), product, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!*folder)
        return static_cast<unsigned>(errno);
    struct stat info;
    if (fstat(folder->Get(), &info) != 0)
        return static_cast<unsigned>(errno);
    if (info.st_uid != geteuid())
        return EACCES;
    return 0;
}

unsigned ReadAll(int fd, uint8_t* out, size_t bytes) {
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = read(fd, out + done, bytes - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? static_cast<unsigned>(errno) : CRYPT_PROTECT_ERROR_KEY_FILE;
        done += static_cast<size_t>(got);
    }
    return 0;
}

// 0 with the key; ENOENT when there is no key file yet.
unsigned ReadKey(int folder, const char* name, uint8_t* key) {
    CFd file(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file)
        return static_cast<unsigned>(errno);
    struct stat info;
    if (fstat(file.Get(), &info) != 0)
        return static_cast<unsigned>(errno);
    // A key others can read, or that is not the user's own, is no secret.
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) ||
        info.st_size != CRYPT_PROTECT_KEY_BYTES)
        return CRYPT_PROTECT_ERROR_KEY_FILE;
    return ReadAll(file.Get(), key, CRYPT_PROTECT_KEY_BYTES);
}

unsigned CreateKey(int folder, const char* name, uint8_t* key) {
    char temporary[96];
    uint32_t suffix = randombytes_random();
    StrPrintf(temporary, sizeof temporary, "%s.%08x.tmp", name, suffix);
    CFd file(openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PRIVATE_FILE_MODE));
    if (!file)
        return static_cast<unsigned>(errno);
    randombytes_buf(key, CRYPT_PROTECT_KEY_BYTES);
    unsigned error = FdWriteAll(file.Get(), key, CRYPT_PROTECT_KEY_BYTES) ? 0 : static_cast<unsigned>(errno);
    if (!error && fsync(file.Get()) != 0)
        error = static_cast<unsigned>(errno);
    if (!error && linkat(folder, temporary, folder, name, 0) != 0)
        error = static_cast<unsigned>(errno);
    unlinkat(folder, temporary, 0);
    if (error)
        sodium_memzero(key, CRYPT_PROTECT_KEY_BYTES);
    return error;
}

}  // namespace

unsigned CryptProtect::LoadKey(uint8_t key[CRYPT_PROTECT_KEY_BYTES]) {
    if (sodium_init() < 0)
        return CRYPT_PROTECT_ERROR_KEY_FILE;
    CFd folder;
    if (const unsigned error = OpenProductFolder(&folder))
        return error;
    char name[64];
    StrConvertWideToUtf8(name, CRYPT_PROTECT_KEY_FILE, sizeof name);
    unsigned error = ReadKey(folder.Get(), name, key);
    if (error != ENOENT)
        return error;
    error = CreateKey(folder.Get(), name, key);
    // Another process made the key first: use that one.
    if (error == EEXIST)
        error = ReadKey(folder.Get(), name, key);
    return error;
}
