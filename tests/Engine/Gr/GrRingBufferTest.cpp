// The command ring: placement and the wrap marker, growth for records that
// never fit, the empty signal, and a producer and consumer on two threads.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Engine/Gr/GrRingBuffer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

class GrRingBufferTest : public testing::Test {
protected:
    void SetUp() override { TestPlatformStartup(); }
    void TearDown() override {
        if (m_ring)
            m_ring->Release();
    }

    void Make(uint32_t capacity) { m_ring = GrRingBuffer::Create(capacity); }

    // Reserves, fills with byte value and commits; the payload's offset.
    uint32_t Put(uint32_t bytes, uint8_t value) {
        uint8_t* payload = static_cast<uint8_t*>(m_ring->Reserve(bytes));
        std::memset(payload, value, bytes);
        m_ring->Commit(payload);
        return static_cast<uint32_t>(payload - m_ring->GetStorage());
    }

    // Reads one record; its bytes.
    std::vector<uint8_t> Take() {
        EXPECT_TRUE(m_ring->HasData());
        uint32_t size = 0;
        const uint8_t* bytes = static_cast<const uint8_t*>(m_ring->Read(&size));
        std::vector<uint8_t> copy(bytes, bytes + size);
        m_ring->ReleaseRead();
        return copy;
    }

    uint32_t WordAt(uint32_t offset) const {
        uint32_t word;
        std::memcpy(&word, m_ring->GetStorage() + offset, sizeof(word));
        return word;
    }

    GrRingBuffer* m_ring = nullptr;
};

}  // namespace

TEST_F(GrRingBufferTest, AnEntryThatReachesTheEndWrapsBehindAMarker) {
    Make(32);
    EXPECT_FALSE(m_ring->HasData());
    EXPECT_EQ(Put(8, 0xA1), 4u);
    EXPECT_EQ(Put(8, 0xA2), 16u);
    EXPECT_EQ(Take(), std::vector<uint8_t>(8, 0xA1));
    EXPECT_EQ(Take(), std::vector<uint8_t>(8, 0xA2));
    EXPECT_FALSE(m_ring->HasData());
    EXPECT_EQ(m_ring->GetReadOffset(), 24u);

    // 24 + 8 is not below 32: the marker stays at 24, the entry goes to 0.
    EXPECT_EQ(Put(4, 0xB1), 4u);
    EXPECT_EQ(WordAt(24), GR_RING_WRAP_MARKER);
    EXPECT_EQ(WordAt(0), 8u);
    // The reader steps over the marker, clearing it, and finds the entry.
    EXPECT_TRUE(m_ring->HasData());
    EXPECT_EQ(WordAt(24), 0u);
    EXPECT_EQ(m_ring->GetReadOffset(), 0u);
    EXPECT_EQ(Take(), std::vector<uint8_t>(4, 0xB1));
    EXPECT_FALSE(m_ring->HasData());
}

TEST_F(GrRingBufferTest, AnEntryNeverEndsAtTheReaderOrAtTheEnd) {
    Make(32);
    Put(8, 1);  // 0..12
    Put(8, 2);  // 12..24
    Take();     // the reader at 12
    // 8 more bytes would end at 32, the storage's end; 4 fit the wrap only
    // if they end below the reader: 0 + 8 < 12 does.
    EXPECT_EQ(Put(4, 3), 4u);
    EXPECT_EQ(m_ring->GetWriteOffset(), 8u);
    EXPECT_EQ(m_ring->GetCapacity(), 32u);
    EXPECT_EQ(Take(), std::vector<uint8_t>(8, 2));
    EXPECT_EQ(Take(), std::vector<uint8_t>(4, 3));
}

TEST_F(GrRingBufferTest, OversizedEntriesGrowTheEmptyRingUntilTheyFit) {
    CLogCapture log;
    Make(32);
    // Exactly the capacity with its length word: one doubling.
    Put(28, 7);
    EXPECT_EQ(m_ring->GetCapacity(), 64u);
    EXPECT_EQ(Take(), std::vector<uint8_t>(28, 7));
    // Four times the capacity: doubled until the entry fits.
    Put(200, 9);
    EXPECT_EQ(m_ring->GetCapacity(), 256u);
    EXPECT_EQ(Take(), std::vector<uint8_t>(200, 9));
    const std::vector<std::string> lines = CLogCapture::Take();
    unsigned grew = 0;
    for (const std::string& line : lines)
        grew += line.find("GrRingBuffer grew from 32 bytes to 64 bytes") != std::string::npos ||
                line.find("GrRingBuffer grew from 128 bytes to 256 bytes") != std::string::npos;
    EXPECT_EQ(grew, 2u);
}

TEST_F(GrRingBufferTest, AnEntryThatFitsNeitherSideOfAnEmptyRingGrowsIt) {
    Make(32);
    Put(12, 1);  // 0..16
    Take();      // empty at 16
    // 16 + 20 reaches past the end, and a wrap would need 20 < 16.
    EXPECT_EQ(Put(16, 2), 20u);
    EXPECT_EQ(m_ring->GetCapacity(), 64u);
    EXPECT_EQ(Take(), std::vector<uint8_t>(16, 2));
}

TEST_F(GrRingBufferTest, AFullRingWaitsForTheConsumerAndAnOversizedEntryForTheDrain) {
    Make(64);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> sum{0};
    std::atomic<uint32_t> records{0};
    std::thread consumer([&] {
        for (;;) {
            if (!m_ring->HasData()) {
                if (done.load(std::memory_order_acquire) && !m_ring->HasData())
                    return;
                std::this_thread::yield();
                continue;
            }
            uint32_t size = 0;
            const uint8_t* bytes = static_cast<const uint8_t*>(m_ring->Read(&size));
            uint32_t value;
            std::memcpy(&value, bytes, sizeof(value));
            // Every record repeats its number through all of its words.
            for (uint32_t at = 0; at < size; at += 4) {
                uint32_t word;
                std::memcpy(&word, bytes + at, sizeof(word));
                if (word != value)
                    sum.fetch_add(1ull << 40, std::memory_order_relaxed);
            }
            sum.fetch_add(value, std::memory_order_relaxed);
            records.fetch_add(1, std::memory_order_relaxed);
            m_ring->ReleaseRead();
        }
    });
    uint64_t expected = 0;
    for (uint32_t i = 1; i <= 20000; ++i) {
        // Mostly small records; now and then one larger than the ring.
        const uint32_t words = i % 997 == 0 ? 40 : 1 + i % 7;
        uint32_t* payload = static_cast<uint32_t*>(m_ring->Reserve(words * 4));
        for (uint32_t w = 0; w < words; ++w)
            payload[w] = i;
        m_ring->Commit(payload);
        expected += i;
    }
    m_ring->WaitEmpty();
    EXPECT_FALSE(m_ring->GetWriteOffset() != m_ring->GetReadOffset());
    done.store(true, std::memory_order_release);
    consumer.join();
    EXPECT_EQ(records.load(), 20000u);
    EXPECT_EQ(sum.load(), expected);
    EXPECT_GE(m_ring->GetCapacity(), 256u);
}
