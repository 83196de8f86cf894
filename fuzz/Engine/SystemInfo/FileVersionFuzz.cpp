// Arbitrary file contents through the file-version reader: it finds a
// version or none, and never reads outside what the file holds.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "Engine/SystemInfo/SysInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/vl-fuzz-version-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    const ssize_t written = write(fd, data, size);
    close(fd);
    char16_t wide[64];
    unsigned i = 0;
    for (; path[i] && i < 63; ++i)
        wide[i] = static_cast<char16_t>(path[i]);
    wide[i] = 0;
    uint16_t version[4];
    if (written == static_cast<ssize_t>(size))
        SysInfoGetFileVersion(wide, version);
    unlink(path);
    return 0;
}
