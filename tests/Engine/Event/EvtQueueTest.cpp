#include "Engine/Event/EvtQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Engine/Event/Evt.h"
#include "tests/Support/TestAssertion.h"

namespace {

struct Record {
    unsigned id;
    uint32_t bytes;
    bool source;
    std::vector<uint8_t> payload;
};

std::vector<Record> TakeAll(EvtQueue& queue) {
    std::vector<Record> records;
    EvtQueueReader reader;
    queue.Take(&reader);
    unsigned id;
    uint32_t age, bytes;
    bool source;
    while (const void* data = reader.Next(&id, &age, &bytes, &source)) {
        const auto* p = static_cast<const uint8_t*>(data);
        records.push_back({id, bytes, source, std::vector<uint8_t>(p, p + bytes)});
    }
    reader.End();
    return records;
}

using EvtQueueDeathTest = TestDataHome;

}  // namespace

TEST(EvtQueue, RecordsComeBackInPostingOrderWithTheirPayloads) {
    EvtQueue queue;
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {4, 5};
    EXPECT_TRUE(queue.Post(25, sizeof a, a, 0, nullptr, false));
    EXPECT_TRUE(queue.PostPair(26, sizeof a, a, sizeof b, b));
    queue.SetSource(true);
    EXPECT_TRUE(queue.PostSimple(9, 0, nullptr));

    const std::vector<Record> records = TakeAll(queue);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, 25u);
    EXPECT_FALSE(records[0].source);
    EXPECT_EQ(records[0].payload, std::vector<uint8_t>({1, 2, 3}));
    EXPECT_EQ(records[1].id, 26u);
    EXPECT_EQ(records[1].payload, std::vector<uint8_t>({1, 2, 3, 4, 5}));
    EXPECT_EQ(records[2].id, 9u);
    EXPECT_TRUE(records[2].source);
    EXPECT_EQ(records[2].bytes, 0u);
    EXPECT_TRUE(TakeAll(queue).empty());
}

TEST(EvtQueue, RecordsArePaddedToFourBytes) {
    EvtQueue queue;
    const uint8_t bytes[3] = {7, 8, 9};
    for (uint32_t size : {1u, 2u, 3u, 4u})
        queue.Post(3, size < 4 ? size : 0, bytes, 0, nullptr, false);
    EvtQueueReader reader;
    queue.Take(&reader);
    // 16 + payload, rounded up to 4: three records of 20 bytes, then 16.
    const uint32_t expected[] = {20, 40, 60, 76};
    for (uint32_t offset : expected) {
        ASSERT_NE(reader.Next(nullptr, nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(reader.CurrentChunkOffset(), offset);
    }
    reader.End();
}

TEST(EvtQueue, TheLargestPayloadGetsAChunkOfItsOwnRoundedUp) {
    EvtQueue queue;
    std::vector<uint8_t> big(EvtQueue::MAX_WORD, 0x5A);
    EXPECT_TRUE(queue.Post(35, 10, big.data(), EvtQueue::MAX_WORD - 10, big.data() + 10, false));
    EvtQueueReader reader;
    queue.Take(&reader);
    uint32_t bytes = 0;
    const void* data = reader.Next(nullptr, nullptr, &bytes, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(bytes, EvtQueue::MAX_WORD);
    EXPECT_EQ(memcmp(data, big.data(), big.size()), 0);
    // 16 + 65535 = 65551 bytes, rounded up to 1 KiB.
    EXPECT_EQ(reader.CurrentChunkDataSize(), 66560u);
    reader.End();
}

TEST_F(EvtQueueDeathTest, APayloadAboveTheLimitIsRefused) {
    EXPECT_ASSERTION(
        {
            EvtQueue queue;
            std::vector<uint8_t> big(EvtQueue::MAX_WORD + 1);
            queue.Post(35, EvtQueue::MAX_WORD, big.data(), 1, big.data(), false);
        },
        "bytes + bytes2 <= MAX_WORD");
}

TEST(EvtQueue, QuitIsTheLastRecordTheQueueAccepts) {
    EvtQueue queue;
    EXPECT_TRUE(queue.PostSimple(25, 0, nullptr));
    EXPECT_TRUE(queue.PostSimple(EVENT_QUIT, 0, nullptr));
    EXPECT_TRUE(queue.IsClosed());
    EXPECT_FALSE(queue.PostSimple(26, 0, nullptr));
    bool fromOtherThread = true;
    std::thread([&] {
        const uint32_t size = 4;
        const void* piece = &size;
        fromOtherThread = queue.PostNetEvent(1, 2, 1, &size, &piece);
    }).join();
    EXPECT_FALSE(fromOtherThread);

    const std::vector<Record> records = TakeAll(queue);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, 25u);
    EXPECT_EQ(records[1].id, static_cast<unsigned>(EVENT_QUIT));
    // Closed for good: taking does not reopen it.
    EXPECT_FALSE(queue.PostSimple(25, 0, nullptr));
}

TEST(EvtQueue, ATakeHoldsOnlyWhatWasQueuedBeforeIt) {
    EvtQueue queue;
    for (unsigned id = 1; id <= 3; ++id)
        queue.PostSimple(id, 0, nullptr);
    EvtQueueReader reader;
    queue.Take(&reader);
    unsigned id = 0;
    ASSERT_NE(reader.Next(&id, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(id, 1u);
    // Posted while the take is being read: not part of it.
    queue.PostSimple(10, 0, nullptr);
    ASSERT_NE(reader.Next(&id, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(id, 2u);
    // What the reader leaves goes back ahead of what was posted meanwhile.
    reader.End();
    const std::vector<Record> next = TakeAll(queue);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].id, 3u);
    EXPECT_EQ(next[1].id, 10u);
}

TEST(EvtQueue, ANetworkEventThatDoesNotFitLandsWholeInANewChunk) {
    EvtQueue queue;
    // Leave 1000 bytes of room in the first chunk.
    std::vector<uint8_t> filler(EVT_QUEUE_CHUNK_MIN_BYTES - 1000 - EVT_QUEUE_HEADER_BYTES, 1);
    queue.PostSimple(3, static_cast<uint32_t>(filler.size()), filler.data());
    std::vector<uint8_t> first(600, 0xA1), second(900, 0xB2);
    const uint32_t sizes[] = {600, 0, 900};
    const void* pieces[] = {first.data(), nullptr, second.data()};
    EXPECT_TRUE(queue.PostNetEvent(77, 12, 3, sizes, pieces));
    EXPECT_EQ(queue.CountChunksInUse(), 2u);

    const std::vector<Record> records = TakeAll(queue);
    ASSERT_EQ(records.size(), 2u);
    const Record& net = records[1];
    EXPECT_EQ(net.id, static_cast<unsigned>(EVENT_NET));
    ASSERT_EQ(net.bytes, sizeof(EventNet) + 1500);
    EventNet header;
    memcpy(&header, net.payload.data(), sizeof header);
    EXPECT_EQ(header.subType, 77u);
    EXPECT_EQ(header.connection, 12u);
    EXPECT_EQ(header.dataBytes, 1500u);
    EXPECT_EQ(std::vector<uint8_t>(net.payload.begin() + 16, net.payload.begin() + 616), first);
    EXPECT_EQ(std::vector<uint8_t>(net.payload.begin() + 616, net.payload.end()), second);
}

TEST(EvtQueue, SpareChunksAreTrimmedToOneWhenEventsAreTaken) {
    EvtQueue queue;
    std::vector<uint8_t> big(EvtQueue::MAX_WORD, 0);
    // A burst of three chunks, read back: all three become spare.
    for (int i = 0; i < 3; ++i)
        queue.PostSimple(3, EvtQueue::MAX_WORD, big.data());
    TakeAll(queue);
    EXPECT_EQ(queue.CountFreeChunks(), 3u);
    // Reused, and trimmed to one spare at the next take.
    queue.PostSimple(3, 4, big.data());
    EXPECT_EQ(queue.CountFreeChunks(), 2u);
    EvtQueueReader reader;
    queue.Take(&reader);
    EXPECT_EQ(queue.CountFreeChunks(), 1u);
    reader.End();
}

TEST(EvtQueue, ConcurrentProducersKeepTheirOwnOrder) {
    EvtQueue queue;
    constexpr unsigned PRODUCERS = 4;
    constexpr uint32_t POSTS = 5000;
    std::atomic<unsigned> running{PRODUCERS};
    std::vector<std::thread> producers;
    for (unsigned p = 0; p < PRODUCERS; ++p) {
        producers.emplace_back([&, p] {
            for (uint32_t n = 0; n < POSTS; ++n) {
                const uint32_t payload[2] = {p, n};
                queue.PostSimple(35, sizeof payload, payload);
            }
            --running;
        });
    }
    uint32_t next[PRODUCERS] = {};
    uint32_t total = 0;
    bool ordered = true;
    // The owner takes while the producers post.
    for (bool last = false; !last;) {
        last = running == 0;
        EvtQueueReader reader;
        queue.Take(&reader);
        uint32_t bytes;
        while (const void* data = reader.Next(nullptr, nullptr, &bytes, nullptr)) {
            uint32_t payload[2];
            memcpy(payload, data, sizeof payload);
            ordered = ordered && payload[1] == next[payload[0]];
            next[payload[0]] = payload[1] + 1;
            ++total;
        }
        reader.End();
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(total, PRODUCERS * POSTS);
}
