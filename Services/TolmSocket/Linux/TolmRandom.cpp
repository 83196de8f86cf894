// Random bytes from the kernel's secure source.

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/TolmSocket/TolmSocket.h"

namespace {

bool FillRandom(uint8_t* out, uint32_t bytes) {
    uint32_t done = 0;
    while (done < bytes) {
        const ssize_t got = getrandom(out + done, bytes - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            LogPrintfA(LOG_ERROR, "getrandom failed: %d", errno);
            return false;
        }
        done += static_cast<uint32_t>(got);
    }
    return true;
}

}  // namespace

bool TolmRandomXor(uint32_t bytes, void* buffer) {
    if (!bytes)
        return true;
    uint8_t local[256];
    uint8_t* random = bytes <= sizeof local ? local
                                            : static_cast<uint8_t*>(MEM_ALLOC(bytes, MemCategoryGetNetworking()));
    const bool ok = FillRandom(random, bytes);
    if (ok) {
        auto* out = static_cast<uint8_t*>(buffer);
        for (uint32_t i = 0; i < bytes; ++i)
            out[i] ^= random[i];
    }
    // The random bytes were key material: they do not stay behind.
    for (uint32_t i = 0; i < bytes; ++i)
        static_cast<volatile uint8_t*>(random)[i] = 0;
    if (random != local)
        MEM_FREE(random);
    return ok;
}
