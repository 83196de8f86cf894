// Reserved address space on Linux: PROT_NONE mappings without swap
// accounting, opened page range by page range with mprotect.

#include <sys/mman.h>
#include <unistd.h>

#include "Core/Platform/Common/VirtualMem.h"

size_t VirtualMemPageBytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

void* VirtualMemReserve(size_t bytes) {
    void* address = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return address == MAP_FAILED ? nullptr : address;
}

bool VirtualMemCommit(void* address, size_t bytes) { return mprotect(address, bytes, PROT_READ | PROT_WRITE) == 0; }

void VirtualMemDecommit(void* address, size_t bytes) {
    // MADV_DONTNEED on a private anonymous mapping gives zero pages on the next touch.
    madvise(address, bytes, MADV_DONTNEED);
    mprotect(address, bytes, PROT_NONE);
}

void VirtualMemRelease(void* address, size_t bytes) { munmap(address, bytes); }
