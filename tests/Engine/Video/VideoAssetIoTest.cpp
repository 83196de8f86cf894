// Video files read out of a real archive through the asset layer, with the
// test playing the decoder's part: its lock, its ring memory, header reads,
// frame reads on one thread and the background fill on another.
#include "Engine/Video/VideoAssetIo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/Services/Asset/AssetTestArchives.h"

namespace {

// Atomic because one test runs the fill on a second thread, which can reach the load function at
// the same time as a frame read.
std::atomic<int> g_loads{0};
std::atomic<int> g_warmLoads{0};

// Counts the call, then passes the arguments on unchanged to AssetTestLoad, so a test can tell a
// read served from the ring (count unchanged) from one that went to the archive.
void CountingLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                  CLoadHandle** handle, unsigned priority, FileDataCallback decodeFunc, void* decodeParam) {
    ++g_loads;
    // A 32-byte load without a notify is taken for a looping stream's warm read, so a test that
    // counts those should not make plain reads of that length itself.
    if (length == 32 && !notify)
        ++g_warmLoads;
    AssetTestLoad(path, offset, length, destination, notify, handle, priority, decodeFunc, decodeParam);
}

// The decoder's side of one stream.
struct Decoder {
    VideoIo io;
    VideoIoStreamInfo stream;
    std::mutex mutex;
    // Filled through the pointer given to setBuffer, so it must not be resized while the stream
    // still uses that memory.
    std::vector<uint8_t> ring;
};
Decoder* g_decoder = nullptr;

// The lock services ignore their argument and go through g_decoder, which must be set before a
// callback runs. The mutex is not recursive: a thread holding it must not lock it again.
void DecoderLock(VideoIo*) { g_decoder->mutex.lock(); }
bool DecoderTryLock(VideoIo*) { return g_decoder->mutex.try_lock(); }
void DecoderUnlock(VideoIo*) { g_decoder->mutex.unlock(); }

// A linear congruential generator with a fixed seed gives the same bytes on each run. The top byte
// is taken because the low bits of such a generator repeat after very few steps, which could let a
// misplaced chunk compare equal.
std::vector<uint8_t> VideoBytes(size_t size) {
    std::vector<uint8_t> out(size);
    uint32_t state = 12345;
    for (uint8_t& b : out) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return out;
}

class VideoAssetIoTest : public AssetTestArchives {
protected:
    // Not a multiple of the chunk: five chunks of 0x20000 make 655360, so the final fill is a
    // short one of 44641 bytes.
    static constexpr size_t SIZE = 700001;

    void SetUp() override {
        AssetTestArchives::SetUp();
        AssetClearBackend();
        AssetSetBackend(AssetTestGetInfo, CountingLoad, AssetTestWrite, AssetTestDelete, nullptr);
        m_content[MAIN_FIRST] = VideoBytes(SIZE);
        Build(1, 0);
        m_path = AssetTestPath(MAIN_FIRST);
        g_decoder = &m_decoder;
        m_decoder.io.stream = &m_decoder.stream;
        m_decoder.io.services.lock = DecoderLock;
        m_decoder.io.services.tryLock = DecoderTryLock;
        m_decoder.io.services.unlock = DecoderUnlock;
        g_loads = 0;
        g_warmLoads = 0;
    }
    void TearDown() override {
        g_decoder = nullptr;
        AssetTestArchives::TearDown();
    }
    VideoIo* Io() { return &m_decoder.io; }
    // Opens the video and hands over a ring for the wanted size.
    void Open(uint32_t wanted = 300000, uint32_t claimedSize = SIZE) {
        ASSERT_TRUE(VideoAssetIoOpen(Io(), m_path.c_str(), 0));
        // For 300000 the answer is 0x61000, three chunks and a spare page, so the start can be
        // aligned and three whole chunks still fit.
        m_decoder.ring.resize(Io()->callbacks.bufferSize(Io(), wanted));
        Io()->callbacks.setBuffer(Io(), m_decoder.ring.data(), static_cast<uint32_t>(m_decoder.ring.size()),
                                  claimedSize, 0);
    }
    // A negative offset carries on from where the last read ended; zero or more seeks there first.
    // The buffer is zeroed beforehand, so bytes missing from a short read stay zero for Same to
    // compare.
    uint32_t Read(int64_t offset, uint32_t size, std::vector<uint8_t>* out) {
        out->assign(size, 0);
        return Io()->callbacks.readFrame(Io(), 0, offset, out->data(), size);
    }
    bool Same(uint32_t offset, const std::vector<uint8_t>& bytes) const {
        const std::vector<uint8_t>& file = m_content.at(MAIN_FIRST);
        return offset + bytes.size() <= file.size() &&
               std::memcmp(file.data() + offset, bytes.data(), bytes.size()) == 0;
    }
    Decoder m_decoder;
    std::u16string m_path;
};

TEST_F(VideoAssetIoTest, RingSizesAreWholeChunksAndAPageAndTheRingIsChunksOfAlignedMemory) {
    ASSERT_TRUE(VideoAssetIoOpen(Io(), m_path.c_str(), 0));
    // The wanted size is rounded up to 0x20000-byte chunks, at least two, and 0x1000 is added: 1
    // gives 0x41000, while 0x40001 needs a third chunk and gives 0x61000.
    const struct {
        uint32_t wanted, size;
    } cases[] = {{1, 0x41000}, {300000, 0x61000}, {0x40000, 0x41000}, {0x40001, 0x61000}};
    for (const auto& c : cases)
        EXPECT_EQ(Io()->callbacks.bufferSize(Io(), c.wanted), c.size) << c.wanted;
    Open();
    EXPECT_EQ(Io()->bufferSize, 3 * VIDEO_IO_CHUNK);
    EXPECT_FALSE(VideoAssetIoOpen(Io(), AssetTestPath(MAIN_FIRST + 7).c_str(), 0));  // not in the archive
}

TEST_F(VideoAssetIoTest, FramesReadInOrderWhileTheBackgroundFillsTheRingGiveTheWholeFile) {
    Open();
    std::vector<uint8_t> header(64);
    ASSERT_EQ(Io()->callbacks.readHeader(Io(), 0, header.data(), 64), 64u);
    EXPECT_TRUE(Same(0, header));
    std::atomic<bool> stop{false};
    std::thread background([&] {
        while (!stop.load())
            if (Io()->callbacks.idle(Io()) <= 0)
                std::this_thread::yield();
    });
    std::vector<uint8_t> all(header);
    std::vector<uint8_t> piece;
    while (all.size() < SIZE) {
        // 7001 does not divide the chunk size, so pieces straddle chunk edges. After the 64-byte
        // header, 99 full pieces leave 6838 bytes for the last.
        const uint32_t want = static_cast<uint32_t>(std::min<size_t>(7001, SIZE - all.size()));
        ASSERT_EQ(Read(-1, want, &piece), want) << all.size();
        all.insert(all.end(), piece.begin(), piece.end());
    }
    stop = true;
    background.join();
    EXPECT_TRUE(Same(0, all));
    EXPECT_EQ(Io()->readError, 0u);
    // Nothing is read past the end: a read there is refused, and sticks.
    EXPECT_EQ(Read(-1, 10, &piece), 0u);
    EXPECT_EQ(Io()->readError, 1u);
    EXPECT_EQ(Io()->callbacks.idle(Io()), 0);
}

TEST_F(VideoAssetIoTest, SeeksInsideTheWindowKeepTheBytesAfterTheTargetAndOthersEmptyTheRing) {
    Open();
    for (int i = 0; i < 4; ++i)
        Io()->callbacks.idle(Io());  // three chunks; the fourth finds no room
    EXPECT_EQ(Io()->curBufUsed, 3 * VIDEO_IO_CHUNK);
    std::vector<uint8_t> piece;
    ASSERT_EQ(Read(0, 1000, &piece), 1000u);
    EXPECT_TRUE(Same(0, piece));
    // No fill runs from here on, so a change in the count comes from frame reads alone.
    const int loads = g_loads;
    ASSERT_EQ(Read(200000, 5000, &piece), 5000u);
    EXPECT_TRUE(Same(200000, piece));
    EXPECT_EQ(g_loads, loads);  // served from the ring
    // The bytes skipped by the seek leave the ring along with those read: 393216 - 205000 = 188216
    // remain.
    EXPECT_EQ(Io()->curBufUsed, 3 * VIDEO_IO_CHUNK - 205000);
    // Back before the window, then past it: the ring starts again.
    for (uint32_t offset : {100u, 500000u}) {
        SCOPED_TRACE(offset);
        ASSERT_EQ(Read(offset, 3000, &piece), 3000u);
        EXPECT_TRUE(Same(offset, piece));
        EXPECT_EQ(Io()->curBufUsed, 0u);
    }
    EXPECT_EQ(g_loads, loads + 2);
}

TEST_F(VideoAssetIoTest, AfterAnOddSeekTheFirstBackgroundReadStopsAtTheNextChunkBoundary) {
    Open();
    std::vector<uint8_t> piece;
    ASSERT_EQ(Read(150001, 10, &piece), 10u);  // a direct read: the ring is empty
    // The read ended at 150011, inside the second chunk, so this fill takes 262144 - 150011 =
    // 112133 bytes and the next one starts on a boundary.
    EXPECT_EQ(Io()->callbacks.idle(Io()), static_cast<int32_t>(2 * VIDEO_IO_CHUNK - 150011));
    EXPECT_EQ(Io()->callbacks.idle(Io()), static_cast<int32_t>(VIDEO_IO_CHUNK));
    ASSERT_EQ(Read(-1, 200000, &piece), 200000u);
    EXPECT_TRUE(Same(150011, piece));
    // The last chunk is what is left of the file.
    while (Io()->callbacks.idle(Io()) > 0) {
    }
    ASSERT_EQ(Read(-1, static_cast<uint32_t>(SIZE - 350011), &piece), SIZE - 350011);
    EXPECT_TRUE(Same(350011, piece));
}

TEST_F(VideoAssetIoTest, ALoopingStreamWarmsItsStartOnceEachTimeTheEndIsBuffered) {
    Open();
    // The offset proper is 4096, which is why the seek below goes there and not to 4097.
    m_decoder.stream.firstFrameOffset = 4097;  // bit 0 is a mark
    std::vector<uint8_t> piece;
    for (int loop = 1; loop <= 2; ++loop) {
        SCOPED_TRACE(loop);
        // Back to the first frame, then the decoder asks for the warm read.
        ASSERT_EQ(Read(4096, 16, &piece), 16u);
        // Set again in each round, because the fill clears it once the warm read is made.
        m_decoder.stream.flags |= VIDEO_IO_STREAM_WARM_LOOP;
        for (uint32_t at = 4112; at < SIZE;) {
            for (int i = 0; i < 3; ++i)
                Io()->callbacks.idle(Io());
            const uint32_t n = Read(-1, static_cast<uint32_t>(std::min<size_t>(VIDEO_IO_CHUNK, SIZE - at)), &piece);
            ASSERT_GT(n, 0u);
            ASSERT_TRUE(Same(at, piece));
            at += n;
        }
        // Extra fills after the end give a repeated warm read the chance to show in the count.
        for (int i = 0; i < 5; ++i)
            Io()->callbacks.idle(Io());
        EXPECT_EQ(g_warmLoads, loop);
        EXPECT_FALSE(m_decoder.stream.flags & VIDEO_IO_STREAM_WARM_LOOP);
    }
}

TEST_F(VideoAssetIoTest, AnOversizeHeaderReadIsAnErrorThatStopsFramesAndTheFill) {
    Open();
    std::vector<uint8_t> header(SIZE + 1);
    EXPECT_EQ(Io()->callbacks.readHeader(Io(), 0, header.data(), SIZE + 1), 0u);
    EXPECT_EQ(Io()->readError, 1u);
    std::vector<uint8_t> piece;
    EXPECT_EQ(Read(0, 100, &piece), 0u);
    EXPECT_EQ(Io()->callbacks.idle(Io()), 0);
    // The refusal comes before the asset layer is asked for anything, and the later calls load
    // nothing either.
    EXPECT_EQ(g_loads, 0);
}

TEST_F(VideoAssetIoTest, ATruncatedFileIsReadToItsRealEndAndNoFurther) {
    Open(300000, SIZE + 100000);  // the header claims more than the archive holds
    std::vector<uint8_t> piece;
    while (Io()->callbacks.idle(Io()) > 0 || Io()->curBufUsed) {
        // Fourteen reads of 50000 leave one byte of the 700001, so a fifteenth asks past the real
        // end although the claimed size would allow it.
        if (!Read(-1, 50000, &piece))
            break;
    }
    EXPECT_EQ(Read(-1, 1, &piece), 0u);
    EXPECT_EQ(Io()->readError, 1u);
}

TEST_F(VideoAssetIoTest, SuspendedFillsReadNothingAndAResumeWithWaitFillsAtOnce) {
    Open();
    EXPECT_EQ(Io()->callbacks.background(Io(), VIDEO_IO_SUSPEND | VIDEO_IO_WAIT), 1u);
    EXPECT_EQ(Io()->callbacks.idle(Io()), 0);
    EXPECT_EQ(Io()->callbacks.background(Io(), VIDEO_IO_RESUME | VIDEO_IO_WAIT), 0u);
    // The chunk was loaded inside the resume call itself, as no idle call came between.
    EXPECT_EQ(Io()->curBufUsed, VIDEO_IO_CHUNK);
    EXPECT_EQ(Io()->callbacks.background(Io(), VIDEO_IO_TEST_LOCK), 1u);
    Io()->services.tryLock = nullptr;
    EXPECT_EQ(Io()->callbacks.background(Io(), VIDEO_IO_TEST_LOCK), 0u);
    EXPECT_EQ(Io()->callbacks.idle(Io()), -1);  // no try-lock: always busy
}

}  // namespace
