#include "Engine/Input/InputQueue.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Input/Input.h"

CInputMsgQueue::~CInputMsgQueue() { FreeBlocks(m_readPos, m_data.Count()); }

void CInputMsgQueue::Push(const void* record, uint32_t size, bool isClose) {
    ASSERT(size);
    ASSERT(!m_size || (size == m_size));
    if (!size || (m_size && size != m_size))
        return;
    m_size = size;
    const unsigned at = m_data.Count();
    if (isClose)
        m_closeMark = at;
    m_data.SetCount(at + size);
    MemCopy(m_data.Data() + at, record, size);
}

bool CInputMsgQueue::Pop(void* record, uint32_t size) {
    if (!m_size || size != m_size || m_readPos + size > m_data.Count())
        return false;
    MemCopy(record, m_data.Data() + m_readPos, size);
    m_readPos += size;
    if (m_readPos >= m_data.Count())
        Reset();
    return true;
}

void CInputMsgQueue::Reset() {
    m_data.SetCount(0);
    m_readPos = 0;
    m_marks[0] = m_marks[1] = 0;
    m_closeMark = -1;
}

// A record dropped unread takes its block with it.
void CInputMsgQueue::FreeBlocks(uint32_t begin, uint32_t end) {
    if (m_size != sizeof(InputMsg))
        return;
    for (uint32_t at = begin; at + m_size <= end; at += m_size) {
        InputMsg msg;
        MemCopy(&msg, m_data.Data() + at, sizeof(msg));
        if (msg.block)
            MEM_FREE(msg.block);
    }
}

bool CInputMsgQueue::Compact() {
    m_toggle ^= 1;
    uint32_t& mark = m_marks[m_toggle];
    const uint32_t discard = m_readPos > mark ? m_readPos : mark;
    mark = m_data.Count();
    if (!discard)
        return false;
    const uint32_t count = m_data.Count();
    const uint32_t cut = discard < count ? discard : count;
    FreeBlocks(m_readPos, cut);
    m_data.Move(0, cut, count - cut);
    m_data.SetCount(count - cut);
    m_readPos = m_readPos > cut ? m_readPos - cut : 0;
    for (uint32_t& each : m_marks)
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
    if (m_size != sizeof(InputMsg))
        return;
    uint32_t write = m_readPos;
    for (uint32_t read = m_readPos; read + m_size <= m_data.Count(); read += m_size) {
        InputMsg msg;
        MemCopy(&msg, m_data.Data() + read, sizeof(msg));
        if (msg.message == message) {
            if (msg.block)
                MEM_FREE(msg.block);
            if (m_closeMark > static_cast<int64_t>(read))
                m_closeMark -= m_size;
            continue;
        }
        if (write != read)
            MemCopy(m_data.Data() + write, &msg, sizeof(msg));
        write += m_size;
    }
    m_data.SetCount(write);
    for (uint32_t& each : m_marks)
        each = each > write ? write : each;
    if (m_readPos >= m_data.Count())
        Reset();
}

unsigned CInputMsgQueue::Count() const { return m_size ? (m_data.Count() - m_readPos) / m_size : 0; }
