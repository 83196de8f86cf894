// The message queues between the game thread and the audio thread.

#include <gtest/gtest.h>

#include <thread>

#include "Engine/Audio/AuMessage.h"

namespace {

// A data object that counts its destruction.
class Counted final : public AuMessageData {
public:
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++*m_destroyed; }
    void* Payload() override { return this; }

private:
    // Not owned: the count lives in the test, because it is read after the queue has destroyed
    // this object.
    int* m_destroyed;
};

TEST(AuMessageQueueTest, FifoWithPayloadsAndClearDestroysData) {
    AuMessageQueue queue;
    int destroyed = 0;
    const uint64_t value = 0x1122334455667788ull;
    ASSERT_TRUE(queue.Push(1, nullptr, &value));
    const uint8_t bytes[] = {9, 8, 7};
    ASSERT_TRUE(queue.Push(2, nullptr, nullptr, bytes, 3));
    // The queue takes over this object. The test never pops it, so the later Clear has to destroy
    // it.
    ASSERT_TRUE(queue.Push(3, MemNew<Counted>(MemCategoryGetAudio(), &destroyed), nullptr));
    uint32_t id = 0;
    uint64_t got = 0;
    TArray<uint8_t> payload;
    ASSERT_TRUE(queue.Pop(&id, nullptr, &got));
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(got, value);
    ASSERT_TRUE(queue.Pop(&id, nullptr, nullptr, &payload));
    EXPECT_EQ(id, 2u);
    ASSERT_EQ(payload.Count(), 3u);
    EXPECT_EQ(payload[2], 7);
    // Messages 1 and 2 are popped, so only message 3 is left. Its data must be destroyed exactly
    // once: a leak would leave the count at 0, a double destruction would give 2.
    queue.Clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(queue.Pop(&id, nullptr, nullptr));
}

TEST(AuMessageQueueTest, AnExhaustedPoolRefusesAndLeavesTheQueueUnchanged) {
    AuMessageQueue queue;
    // The pool is counted outside the queue, so the limit is set relative to what is already in
    // use: two more messages fit and the third is refused.
    const unsigned inUse = AuMessagePoolInUse();
    AuMessagePoolSetLimit(inUse + 2);
    const uint64_t v = 1;
    EXPECT_TRUE(queue.Push(1, nullptr, &v));
    EXPECT_TRUE(queue.Push(2, nullptr, &v));
    EXPECT_FALSE(queue.Push(3, nullptr, &v));
    EXPECT_EQ(queue.Count(), 2u);
    // The limit belongs to the pool, not to this queue, and has to be put back or later tests
    // would run with almost no messages.
    AuMessagePoolSetLimit(AU_MESSAGE_POOL_LIMIT);
    queue.Clear();
    EXPECT_EQ(AuMessagePoolInUse(), inUse);
}

TEST(AuMessageQueueTest, TwoThreadsKeepOrder) {
    AuMessageQueue queue;
    constexpr uint32_t COUNT = 20000;
    std::thread producer([&] {
        for (uint32_t i = 0; i < COUNT; ++i) {
            const uint64_t v = i;
            // A refused push is retried with the same number, so a full pool slows the producer
            // but leaves no gap in the sequence the consumer expects.
            while (!queue.Push(i, nullptr, &v)) {
            }
        }
    });
    uint32_t expected = 0;
    while (expected < COUNT) {
        uint32_t id;
        uint64_t v;
        if (queue.Pop(&id, nullptr, &v)) {
            ASSERT_EQ(id, expected);
            ASSERT_EQ(v, expected);
            ++expected;
        }
    }
    producer.join();
}

TEST(AuMessagePortTest, PushFormsAndEmptiness) {
    AuMessagePort* port = AuMessagePort::Create();
    EXPECT_TRUE(port->IsEmpty());
    EXPECT_TRUE(port->PushId(4));
    EXPECT_TRUE(port->PushValue(5, 55));
    uint32_t id;
    // Starts at 1 so that the 0 read after the first Pop shows that a message pushed by id alone
    // overwrites the value.
    uint64_t v = 1;
    ASSERT_TRUE(port->Pop(&id, nullptr, &v, nullptr));
    EXPECT_EQ(id, 4u);
    EXPECT_EQ(v, 0u);
    ASSERT_TRUE(port->Pop(&id, nullptr, &v, nullptr));
    EXPECT_EQ(v, 55u);
    EXPECT_TRUE(port->IsEmpty());
    AuMessagePort::Free(port);
}

}  // namespace
