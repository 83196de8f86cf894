/*
 * Discards queued input records while keeping the read position and the marks in step with the
 * shifted indices. An unread record's block is freed along with it; blocks of records already read
 * are left alone.
 */
#include "Engine/Input/InputQueue.h"

#include "Core/Platform/Common/Mem.h"

CInputMsgQueue::~CInputMsgQueue() { FreeBlocks(m_readPos, m_records.Count()); }

// Frees no blocks, so unread records must have been dealt with before.
void CInputMsgQueue::Reset() {
    m_records.SetCount(0);
    m_readPos = 0;
    m_marks[0] = m_marks[1] = 0;
    m_closeMark = -1;
}

// A record dropped unread takes its block with it.
void CInputMsgQueue::FreeBlocks(unsigned begin, unsigned end) {
    for (unsigned i = begin; i < end && i < m_records.Count(); ++i) {
        if (m_records[i].block)
            MEM_FREE(m_records[i].block);
    }
}

// The two marks take turns, each holding the record count from two calls earlier. Unread records
// that arrive before one call thus survive it and the next, and go at the third. Returns true when
// the close mark lay in the part cut off.
bool CInputMsgQueue::Compact() {
    m_toggle ^= 1;
    unsigned& mark = m_marks[m_toggle];
    const unsigned discard = m_readPos > mark ? m_readPos : mark;
    mark = m_records.Count();
    if (!discard)
        return false;
    const unsigned count = m_records.Count();
    const unsigned cut = discard < count ? discard : count;
    FreeBlocks(m_readPos, cut);
    m_records.Move(0, cut, count - cut);
    m_records.SetCount(count - cut);
    m_readPos = m_readPos > cut ? m_readPos - cut : 0;
    for (unsigned& each : m_marks)
        each = each > cut ? each - cut : 0;
    if (m_closeMark < 0)
        return false;
    if (m_closeMark < static_cast<int64_t>(cut)) {
        m_closeMark = -1;
        return true;
    }
    m_closeMark -= cut;
    return false;
}

void CInputMsgQueue::RemoveMessages(uint32_t message) {
    // Starting at the read position leaves records already read in place, while the kept ones
    // close up in order.
    unsigned write = m_readPos;
    for (unsigned read = m_readPos; read < m_records.Count(); ++read) {
        const InputMsg msg = m_records[read];
        if (msg.message == message) {
            if (msg.block)
                MEM_FREE(msg.block);
            if (m_closeMark > static_cast<int64_t>(read))
                --m_closeMark;
            continue;
        }
        m_records[write++] = msg;
    }
    m_records.SetCount(write);
    for (unsigned& each : m_marks)
        each = each > write ? write : each;
    if (m_readPos >= m_records.Count())
        Reset();
}
