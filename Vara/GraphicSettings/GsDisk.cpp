// The disk's read speed for the automatic choice: the program's own file
// read past the system's cache for at most 10 ms.

#include <cmath>

#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/GraphicSettings/Gs.h"

namespace {

constexpr size_t BLOCK_BYTES = 1024;
constexpr double TIME_LIMIT_SECONDS = 0.010;

}  // namespace

uint32_t GsDiskReadSpeedMBps(const char16_t* path) {
    const CFd fd = FileOpenForRead(path, FILE_OPEN_READ_UNBUFFERED);
    if (!fd)
        return 0;
    alignas(FILE_UNBUFFERED_ALIGNMENT) uint8_t buffer[FILE_UNBUFFERED_ALIGNMENT];
    const double frequency = static_cast<double>(TimeGetPerfFrequency());
    const int64_t start = TimeGetPerfCounter();
    double elapsed = 0;
    uint64_t bytes = 0;
    // File systems with 4 KiB sectors refuse direct reads of 1 KiB: those
    // are read a sector at a time.
    size_t block = BLOCK_BYTES;
    for (;;) {
        const ptrdiff_t got = FdRead(fd.Get(), buffer, block);
        if (got < 0 && bytes == 0 && block == BLOCK_BYTES) {
            block = FILE_UNBUFFERED_ALIGNMENT;
            continue;
        }
        if (got > 0)
            bytes += static_cast<uint64_t>(got);
        elapsed = static_cast<double>(TimeGetPerfCounter() - start) / frequency;
        if (got <= 0 || elapsed > TIME_LIMIT_SECONDS)
            break;
    }
    if (elapsed <= 0 || bytes == 0)
        return 0;
    // A disk that read anything is not "unknown": a busy machine's crawl
    // reports 1 rather than rounding down to 0.
    const long speed = std::lround(static_cast<double>(bytes) / 1048576.0 / elapsed);
    return static_cast<uint32_t>(speed < 1 ? 1 : speed);
}
