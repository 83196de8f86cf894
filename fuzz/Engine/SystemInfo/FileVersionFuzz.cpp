// Arbitrary file contents through the file-version reader: it finds a
// version or none, and never reads outside what the file holds.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "Engine/SystemInfo/SysInfo.h"
#include "fuzz/FuzzSeeds.h"

// Seeds: a fixed file version behind other bytes, and one cut short.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes file(96, 0x20);
        for (const uint32_t word : {0xFEEF04BDu, 0x00010000u, 0x00020003u, 0x00040005u, 0u, 0u})
            for (unsigned i = 0; i < 4; ++i)
                file.push_back(static_cast<uint8_t>(word >> (8 * i)));
        seeds.Add(file);
        seeds.Add(FuzzBytes(file.begin(), file.begin() + 104));
    });
    return 0;
}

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
