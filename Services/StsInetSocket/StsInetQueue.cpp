// The STS manager's queue of messages sent while no link is up.

#include <utility>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/StsInetSocket/StsInetInt.h"

// Messages sent while no link is up are held as serialized bytes in arrival order and leave on the
// link that comes up next. QueueLocked appends an entry and trims the oldest ones, DropQueueLocked
// discards them all, and OnSocketReady takes the whole array under the lock but sends outside it.
// The m_queueing flag is set when the last link goes and cleared when a flush starts. An entry and
// its transaction point at each other, so the transaction's pointer is cleared before its entry is
// freed or sent.
void CStsInetManager::SetMaxUnsentBytes(uint64_t maxBytes) {
    ASSERTMSG(maxBytes > 0, "maxBytes > 0");
    CCriticalSectionScope scope(m_lock);
    // A lower limit trims nothing here; it takes effect at the next QueueLocked.
    m_maxUnsent = maxBytes;
}

unsigned CStsInetManager::GetQueuedCount() {
    CCriticalSectionScope scope(m_lock);
    return m_unsent.Count();
}

void CStsInetManager::DropQueued() {
    CCriticalSectionScope scope(m_lock);
    DropQueueLocked(0);
}

// Under the lock: the queue goes; its transactions end after cancelMs.
void CStsInetManager::DropQueueLocked(uint32_t cancelMs) {
    for (StsInetUnsent* entry : m_unsent) {
        if (StsInetTrans* txn = entry->txn) {
            txn->queued = nullptr;
            Unlink(txn);
            txn->cancelled = true;
            Schedule(txn, cancelMs);
        }
        MemDelete(entry);
    }
    m_unsent.Clear();
    m_unsentBytes = 0;
}

// Under the lock: the message waits as bytes; the oldest give way to keep
// the queue within its limit.
void CStsInetManager::QueueLocked(CInetMsgOut* msg, StsInetTrans* txn, uint32_t timeoutMs) {
    // The stored bytes need a finished head, since OnSocketReady builds a new writer from them
    // alone.
    if (!(msg->GetFlags() & INET_OUT_FLAG_HEADER_END))
        msg->EndHead();
    auto* entry = MemNew<StsInetUnsent>(MemCategoryGetNetworking());
    msg->CopyBytes(&entry->bytes);
    entry->txn = txn;
    m_unsent.Add(entry);
    m_unsentBytes += entry->bytes.Count();
    if (txn) {
        txn->queued = entry;
        // One byte is kept back for the terminator. Cutting at the first carriage return then
        // leaves just the start line.
        const uint32_t copied = msg->CopyBytes(txn->request, sizeof txn->request - 1);
        txn->request[copied] = 0;
        if (char* cr = std::strchr(txn->request, '\r'))
            *cr = 0;
        if (timeoutMs)
            Schedule(txn, timeoutMs);
    }
    // With a limit of 100, entries of 40 and 50 and a new one of 30 make 120, so the 40 goes and
    // 80 remain. A single message above the limit removes itself too, cancelling its own
    // transaction.
    while (m_unsentBytes > m_maxUnsent && m_unsent.Count()) {
        StsInetUnsent* oldest = m_unsent[0];
        m_unsent.RemoveAt(0);
        m_unsentBytes -= oldest->bytes.Count();
        if (StsInetTrans* dropped = oldest->txn) {
            dropped->queued = nullptr;
            CancelLocked(dropped);
        }
        MemDelete(oldest);
    }
}

void CStsInetManager::OnSocketReady(CStsInetSocket* socket) {
    TArray<StsInetUnsent*> entries;
    {
        CCriticalSectionScope scope(m_lock);
        if (!socket->m_ready) {
            // The last link went: messages wait again.
            if ((m_params.optionFlags & STS_MGR_FLAG_QUEUE_TRANSACTIONS) && !m_stopped && !PickLocked(nullptr))
                m_queueing = true;
            return;
        }
        if (!m_queueing)
            return;
        m_queueing = false;
        entries = std::move(m_unsent);
        m_unsent.Clear();
        m_unsentBytes = 0;
        // Out of reach of the timer until they are sent.
        for (StsInetUnsent* entry : entries) {
            if (StsInetTrans* txn = entry->txn) {
                txn->queued = nullptr;
                txn->busy = true;
                Unschedule(txn);
            }
        }
    }
    for (StsInetUnsent* entry : entries) {
        CInetMsgOut out(InetMsgBuffer{entry->bytes.Data(), entry->bytes.Count()}, INET_OUT_STS);
        bool send = true;
        if (StsInetTrans* txn = entry->txn) {
            CCriticalSectionScope scope(m_lock);
            txn->busy = false;
            uint32_t left = 0;
            if (txn->hasDeadline) {
                // The signed difference stays right when the millisecond clock wraps. A deadline
                // 200 ms past gives -200 and is raised to 1, because 0 would mean no time-out.
                const int32_t remaining = static_cast<int32_t>(txn->deadline - TimeGetMs());
                left = remaining > 1 ? static_cast<uint32_t>(remaining) : 1;
            }
            send = PrepareLocked(socket, &out, txn, left, 0);
        }
        if (send)
            socket->SendPrepared(&out);
        MemDelete(entry);
    }
}
