#pragma once
// The byte queue of captured messages: records back to back, read from the
// front, compacted once per frame by two alternating marks, so that a record
// nobody reads survives two compactions and is dropped by the third.

#include <cstdint>

#include "Core/Collections/Array.h"

class CInputMsgQueue {
public:
    CInputMsgQueue() : m_data(1024) {}
    ~CInputMsgQueue();
    CInputMsgQueue(const CInputMsgQueue&) = delete;
    CInputMsgQueue& operator=(const CInputMsgQueue&) = delete;

    // Appends a record; every record of a queue has the first one's size.
    void Push(const void* record, uint32_t size, bool isClose);
    // Takes the next record; false when none is left. Taking the last one
    // empties the queue.
    bool Pop(void* record, uint32_t size);
    // Drops the records read so far or marked two frames ago; true when a
    // queued close request was among them.
    bool Compact();
    // Removes every unread record whose message word (at byte 4) is `message`.
    void RemoveMessages(uint32_t message);
    // Unread records.
    unsigned Count() const;
    int64_t CloseMark() const { return m_closeMark; }

private:
    void Reset();
    void FreeBlocks(uint32_t begin, uint32_t end);

    TArray<uint8_t> m_data;
    uint32_t m_size = 0;
    uint32_t m_readPos = 0;
    int64_t m_closeMark = -1;
    uint32_t m_marks[2] = {};
    unsigned m_toggle = 0;
};
