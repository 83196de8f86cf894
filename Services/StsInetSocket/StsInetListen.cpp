// The shared STS listener: the first message of an accepted link names its
// connection type, and the link goes on to the listener of that type.

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/StsInetSocket/StsInetSocket.h"
#include "Services/TolmSocket/TolmListener.h"

namespace {

// Accepts links for several STS connection types through one shared listener and hands each on
// when its first message is complete. CSharedListener gives the link a CListenConn, which feeds
// the bytes to a pooled message, reads the connect record from it, looks up the listener for that
// connection type and passes on the link, the message and the bytes left over. ListenShared counts
// the registrations under s_inetListenLock, so the request letters are registered with the first
// user and removed with the last.
constexpr uint8_t LISTEN_REQUEST_BYTES[] = {'G', 'P', 'D'};

// One accepted link until its first message has named its owner.
class CListenConn final : public ITolmSocketNotify {
public:
    CListenConn(const TolmAcceptInfo& info) : m_first(info.first), m_second(info.second), m_msg(InetMsgPoolGet()) {}
    ~CListenConn() { InetMsgPoolPut(m_msg); }

    bool OnConnect(ITolmSocket*, const TolmConnectInfo&) override { return true; }
    void OnConnectFailed(const TolmConnectInfo&) override {}
    bool OnAccept(ITolmSocket*, const TolmAcceptInfo&) override { return true; }
    // One of two ends of this object; the other is the handover in OnRead. When OnRead returns
    // false the object is still alive and is left for this call to delete.
    void OnDisconnect(ITolmSocket*) override { MemDelete(this); }
    void OnSendQueue(ITolmSocket*, uint32_t) override {}
    bool OnRead(ITolmSocket* socket, uint32_t bytes, const uint8_t* data, uint32_t* used) override;

private:
    NetAddress m_first;
    NetAddress m_second;
    CInetMsg* m_msg;
};

bool CListenConn::OnRead(ITolmSocket* socket, uint32_t bytes, const uint8_t* data, uint32_t* used) {
    *used = 0;
    bool complete = false;
    if (!m_msg->ParseStream(&complete, used, data, bytes)) {
        LogPrintfA(LOG_ERROR, "StsInetListen: %s", m_msg->GetError());
        return false;
    }
    // The message keeps what it has parsed so far, so a first message may arrive spread over
    // several reads.
    if (!complete)
        return true;
    StsInetDispatchData dispatch = {m_msg, StsConnectRecord()};
    if (!StsInetParseConnect(m_msg, &dispatch.record)) {
        LogPrintfA(LOG_ERROR, "StsInetListen: invalid connect message");
        return false;
    }
    ITolmSocketNotify* notify = nullptr;
    CTolmListener* listener = TolmListenerFind(TOLM_PREFIX_STS, dispatch.record.connType, 0, 0, &notify, 0);
    if (!listener)
        return false;
    // The new listener gets the bytes behind the first message. If 120 bytes came and the message
    // took 80, it sees 40 from data + 80, and what it uses of them is added to the 80.
    uint32_t restUsed = 0;
    const TolmAcceptInfo accept = {m_first, m_second, 0, 0, &dispatch, dispatch.record.connType,
                                   bytes - *used, data + *used, &restUsed};
    const bool taken = notify->OnAccept(socket, accept);
    // The reference is held until OnAccept has returned, as notify came from the same look-up.
    listener->Release();
    *used += restUsed;
    if (!taken)
        return false;
    // The link belongs to the listener now, and the message too when it
    // took it.
    if (!dispatch.msg)
        m_msg = nullptr;
    // The last step: no member may be touched after it, and used has its final value by now.
    MemDelete(this);
    return true;
}

class CSharedListener final : public ITolmSocketNotify {
public:
    bool OnConnect(ITolmSocket*, const TolmConnectInfo&) override { return false; }
    void OnConnectFailed(const TolmConnectInfo&) override {}
    void OnDisconnect(ITolmSocket*) override {}
    bool OnRead(ITolmSocket*, uint32_t, const uint8_t*, uint32_t* used) override {
        *used = 0;
        return false;
    }
    void OnSendQueue(ITolmSocket*, uint32_t) override {}
    bool OnAccept(ITolmSocket* socket, const TolmAcceptInfo& info) override {
        auto* conn = MemNew<CListenConn>(MemCategoryGetNetworking(), info);
        // From here on the link reports to conn, so conn is not deleted here when a read fails.
        socket->SetNotify(conn);
        // A request line's first letter was taken for the prefix: it goes
        // first.
        for (uint8_t letter : LISTEN_REQUEST_BYTES) {
            if (info.connType != letter)
                continue;
            // Counted apart from the used below: this letter does not come from info.data, so it
            // must not be added to info.used.
            uint32_t used = 0;
            if (!conn->OnRead(socket, 1, &letter, &used))
                return false;
            break;
        }
        uint32_t used = 0;
        const bool kept = conn->OnRead(socket, info.bytesLeft, info.data, &used);
        *info.used += used;
        return kept;
    }
};

constinit CCriticalSection s_inetListenLock;
constinit CSharedListener s_sharedListener;
CSharedListener* const s_shared = &s_sharedListener;
constinit unsigned s_sharedCount = 0;  // under s_inetListenLock

void ListenShared(bool add, uint32_t connType, uint32_t optionFlags) {
    // With the prefix flag the low byte of the connection type is registered as one more first
    // byte: 0x105 gives 0x05. Types up to 0xFF are ruled out by the assertion.
    const bool prefix = (optionFlags & STS_MGR_FLAG_CONNTYPE_PREFIX) != 0;
    ASSERTMSG(!prefix || connType > 0xFF, "connType > MAX_BYTE");
    CCriticalSectionScope scope(s_inetListenLock);
    if (add) {
        // Only the step from 0 to 1 registers the letters; later users share them.
        if (!s_sharedCount++) {
            for (uint8_t letter : LISTEN_REQUEST_BYTES)
                TolmListenerRegister(nullptr, s_shared, TOLM_PREFIX_BYTE, letter, 0, 0, nullptr);
        }
        if (prefix)
            TolmListenerRegister(nullptr, s_shared, TOLM_PREFIX_BYTE, connType & 0xFF, 0, 0, nullptr);
        return;
    }
    ASSERTMSG(s_sharedCount, "s_sharedCount");
    if (prefix)
        TolmListenerUnregister(s_shared, TOLM_PREFIX_BYTE, connType & 0xFF, 0, 0, nullptr);
    // The letters go with the last user, while a prefix byte goes with its own registration above.
    if (!--s_sharedCount) {
        for (uint8_t letter : LISTEN_REQUEST_BYTES)
            TolmListenerUnregister(s_shared, TOLM_PREFIX_BYTE, letter, 0, 0, nullptr);
    }
}

}  // namespace

void StsInetListenRegister(ITolmSocketNotify* notify, uint32_t connType, uint32_t value1, uint32_t value2,
                           const char16_t* name, uint32_t optionFlags) {
    // The shared entry is set up before the listener it leads to; StsInetListenUnregister goes in
    // the opposite order.
    ListenShared(true, connType, optionFlags);
    TolmListenerRegister(nullptr, notify, TOLM_PREFIX_STS, connType, value2, value1, name);
}

void StsInetListenUnregister(ITolmSocketNotify* notify, uint32_t connType, uint32_t value1, uint32_t value2,
                             const char16_t* name, uint32_t optionFlags) {
    TolmListenerUnregister(notify, TOLM_PREFIX_STS, connType, value1, value2, name);
    // Needs the same connType and optionFlags as the registration, because the prefix byte to
    // remove is worked out from them again.
    ListenShared(false, connType, optionFlags);
}
