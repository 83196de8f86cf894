// Random header reads, frame reads, seeks, background fills, suspends and
// loop requests on a video whose header claims more or less than the file
// holds: no assertion, every byte handed out is the file's own at its
// position, and no read reaches past the end of the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/Video/VideoAssetIo.h"
#include "Services/Asset/Asset.h"
#include "fuzz/FuzzSeeds.h"

namespace {

uint32_t g_fileSize = 0;

uint8_t ByteAt(uint32_t position) { return static_cast<uint8_t>(position * 31u ^ (position >> 9)); }

bool Info(const char16_t*, uint64_t* size, bool* present) {
    *size = g_fileSize;
    if (present)
        *present = true;
    return true;
}

// The archive: serves the range at once, and stops the run on a read past
// the end.
void Load(const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify, CLoadHandle**,
          unsigned, FileDataCallback, void*) {
    if (offset > g_fileSize || length > g_fileSize - offset)
        std::abort();
    auto* out = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < length; ++i)
        out[i] = ByteAt(offset + i);
    if (notify)
        notify->OnLoaded(destination, length);
}

bool g_locked = false;
void Lock(VideoIo*) { g_locked = true; }
bool TryLock(VideoIo*) { return !g_locked && (g_locked = true); }
void Unlock(VideoIo*) { g_locked = false; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzBytes{8, 0, 0, 1, 0, 40, 2, 0, 2, 0, 1, 0, 40, 1, 3, 9, 1, 0, 200});
        seeds.Add(FuzzBytes{3, 2, 1, 5, 0, 4, 1, 2, 2, 2, 6, 1, 1, 7, 0, 1, 255, 255});
        seeds.Add(FuzzBytes{12, 4, 2, 2, 2, 2, 1, 1, 7, 2, 2, 2, 1, 0, 1, 0, 255});
    });
    AssetClearBackend();
    AssetSetBackend(&Info, &Load, nullptr, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 0x2000)
        return 0;
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    // Up to about 1.6 MB, and a header that may claim more or less.
    const uint32_t high = next();
    g_fileSize = (high << 13) + next() * 17u;
    const uint32_t claimed = g_fileSize + (uint32_t{next()} << 12) - 0x40000;
    VideoIoStreamInfo stream;
    VideoIo io;
    io.stream = &stream;
    io.services.lock = Lock;
    io.services.tryLock = TryLock;
    io.services.unlock = Unlock;
    if (!VideoAssetIoOpen(&io, u"video", 0))
        return 0;
    std::vector<uint8_t> ring(io.callbacks.bufferSize(&io, uint32_t{next()} << 14));
    io.callbacks.setBuffer(&io, ring.data(), static_cast<uint32_t>(ring.size()), claimed, 0);
    std::vector<uint8_t> piece;
    int64_t position = 0;  // where the next frame read starts
    while (at < size) {
        const uint8_t op = next() % 8;
        const uint32_t amountHigh = next();
        const uint32_t amount = (amountHigh << 10) + next();
        switch (op) {
            case 0:
            case 1: {  // a frame read, here or after a seek
                const int64_t offset = op == 0 ? -1 : int64_t{amount} * 3;
                const uint32_t want = amount % 0x30000;
                piece.assign(want, 0);
                const uint32_t got = io.callbacks.readFrame(&io, 0, offset, piece.data(), want);
                const int64_t from = offset == -1 ? position : offset;
                if (got > want)
                    std::abort();
                for (uint32_t i = 0; i < got; ++i)
                    if (piece[i] != ByteAt(static_cast<uint32_t>(from + i))) {
                        std::fprintf(stderr, "byte %u of a read of %u at %lld\n", i, want, (long long)from);
                        std::abort();
                    }
                // A seek moves the position even when nothing is read.
                position = from + got;
                break;
            }
            case 2:
            case 3:
                io.callbacks.idle(&io);
                break;
            case 4: {
                const uint32_t want = amount % 0x800;
                piece.assign(want, 0);
                // A header read moves where frame reads go on, even when empty.
                if (io.callbacks.readHeader(&io, amount, piece.data(), want) == want && !io.readError) {
                    for (uint32_t i = 0; i < want; ++i)
                        if (piece[i] != ByteAt(amount + i))
                            std::abort();
                    position = int64_t{amount} + want;
                }
                break;
            }
            case 5:
                io.callbacks.background(&io, amount & 1 ? VIDEO_IO_SUSPEND : VIDEO_IO_RESUME | VIDEO_IO_WAIT);
                break;
            case 6:
                stream.flags |= VIDEO_IO_STREAM_WARM_LOOP;
                stream.firstFrameOffset = amount;
                break;
            default:
                io.callbacks.background(&io, VIDEO_IO_TEST_LOCK);
                break;
        }
    }
    io.callbacks.close(&io);
    return 0;
}
