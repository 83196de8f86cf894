#pragma once
// The queue of captured messages: records read from the front, compacted
// once per frame by two alternating marks, so that a record nobody reads
// survives two compactions and is dropped by the third.

#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Input/Input.h"

class CInputMsgQueue {
public:
    CInputMsgQueue() : m_records(64) {}
    ~CInputMsgQueue();
    CInputMsgQueue(const CInputMsgQueue&) = delete;
    CInputMsgQueue& operator=(const CInputMsgQueue&) = delete;

    // Appends a record; size must be the record's (asserted).
    void Push(const InputMsg* record, uint32_t size, bool isClose) {
        ASSERT(size);
        ASSERT(!size || (size == sizeof(InputMsg)));
        if (size != sizeof(InputMsg))
            return;
        if (isClose)
            m_closeMark = m_records.Count();
        m_records.Add(*record);
    }
    // Takes the next record; false when none is left. Taking the last one
    // empties the queue.
    bool Pop(InputMsg* record) {
        if (m_readPos >= m_records.Count())
            return false;
        *record = m_records[m_readPos++];
        if (m_readPos >= m_records.Count())
            Reset();
        return true;
    }
    // Drops the records read so far or marked two frames ago; true when a
    // queued close request was among them.
    bool Compact();
    // Removes every unread record of the message.
    void RemoveMessages(uint32_t message);
    // Unread records.
    unsigned Count() const { return m_records.Count() - m_readPos; }

private:
    void Reset();
    void FreeBlocks(unsigned begin, unsigned end);

    TArray<InputMsg> m_records;
    unsigned m_readPos = 0;
    int64_t m_closeMark = -1;  // index of a queued close request
    unsigned m_marks[2] = {};
    unsigned m_toggle = 0;
};
