// The notifying socket over the platform's sockets, its accept path and the
// no-data time-out of accepted links.

#include "Services/TolmSocket/TolmSocket.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Timer/Timer.h"

namespace {

class CTolmSocket;

// Accepted links wait here, oldest first, until their prefix names an owner.
struct NoDataState {
    CCriticalSection lock;
    TList<CTolmSocket> list;
    bool enabled = true;
    bool shutDown = false;
    CTimer* timer = nullptr;
    std::atomic<uint32_t> closes{0};
};

NoDataState& NoData();

constinit std::atomic<TolmListenerLookup> s_lookup{nullptr};

class CTolmSocket final : public ITolmSocket, public ISocketNotify {
public:
    CTolmSocket(ITolmSocketNotify* notify, uint32_t connType)
        : m_created(TimeGetMs()), m_notify(notify), m_connType(connType) {}

    // ---- ITolmSocket ----
    void Release() override {
        if (m_refCount.Release())
            MemDelete(this);
    }
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() override { return m_refCount.Count(); }
    void Close() override {
        ASSERTMSG(m_socket, "m_socket");
        ASSERTMSG(!m_noDataLink.IsLinked(), "!m_noDataLink.IsLinked()");
        m_socket->Close();
    }
    void SetNagle(bool on) override {
        ASSERTMSG(m_socket, "m_socket");
        m_socket->SetNagle(on);
    }
    bool SendBuffers(unsigned count, const SocketBuffer* buffers) override {
        ASSERTMSG(m_socket, "m_socket");
        if (m_filter)
            return m_filter->Send(m_socket, count, buffers);
        return m_socket->Write(count, buffers);
    }
    bool Send(uint32_t bytes, const void* data) override {
        const SocketBuffer buffer = {bytes, data};
        return SendBuffers(1, &buffer);
    }
    bool SendNotify(ISocketWriteNotify* completion, uint32_t bytes, const void* data) override {
        ASSERTMSG(m_socket, "m_socket");
        ASSERTMSG(!m_filter, "!m_filter");
        return m_socket->WriteAsync(completion, bytes, data);
    }
    bool Duplicate(TArray<uint8_t>* outProtocolInfo, uint32_t processId) override {
        ASSERTMSG(m_socket, "m_socket");
        return m_socket->Duplicate(outProtocolInfo, processId);
    }
    void CloseDuplicated() override {
        ASSERTMSG(m_socket, "m_socket");
        m_socket->CloseDuplicated();
    }
    void SetNotify(ITolmSocketNotify* notify) override {
        ASSERT(notify);
        m_notify = notify;
    }
    void SetFilter(ITolmSocketFilter* filter) override {
        ASSERT(filter);
        filter->AddRef();
        if (m_filter)
            m_filter->Release();
        m_filter = filter;
        filter->Attach(this, m_notify, m_socket);
    }

    // ---- ISocketNotify: the platform's side ----
    bool OnConnect(ISocket* socket, const SocketConnectInfo& info) override {
        ASSERTMSG(!m_socket, "!m_socket");
        socket->AddRef();
        m_socket = socket;
        m_remote = info.remote;
        m_local = info.local;
        ASSERTMSG(m_notify, "m_notify");
        // The user does not keep the link: it ends (reading never starts).
        if (m_notify->OnConnect(this, ConnectInfo(info)))
            return true;
        socket->Close();
        return false;
    }
    void OnConnectFailed(const SocketConnectInfo& info) override {
        ASSERTMSG(m_notify, "m_notify");
        m_notify->OnConnectFailed(ConnectInfo(info));
        Release();
    }
    void OnClose(ISocket*) override {
        LeaveNoDataList();
        if (m_notify) {
            if (m_filter)
                m_filter->Closed(m_notify, this);
            else
                m_notify->OnDisconnect(this);
        }
        Release();
    }
    bool OnRead(ISocket* socket, uint32_t bytes, const uint8_t* data, uint32_t* used) override {
        if (m_notify ? Deliver(bytes, data, used) : RouteAccepted(bytes, data, used))
            return true;
        // Refused bytes end the link; an accepted link that named no owner
        // would otherwise stay open unread.
        socket->Close();
        return false;
    }
    void OnWriteState(ISocket*, const uint32_t* pendingFlag) override {
        if (m_notify)
            m_notify->OnSendQueue(this, *pendingFlag);
    }

    // An accepted link: it has its platform socket from the start.
    void Accepted(ISocket* socket, const SocketConnectInfo& info) {
        socket->AddRef();
        m_socket = socket;
        m_remote = info.remote;
        m_local = info.local;
        NoDataState& state = NoData();
        CCriticalSectionScope scope(state.lock);
        state.list.InsertTail(this);
    }

    uint32_t CreatedMs() const { return m_created; }
    TLink<CTolmSocket> m_noDataLink;

private:
    friend struct ::MemAccess;
    ~CTolmSocket() {
        LeaveNoDataList();
        if (m_filter)
            m_filter->Release();
        if (m_socket)
            m_socket->Release();
    }

    TolmConnectInfo ConnectInfo(const SocketConnectInfo& info) const { return {info.remote, info.local, m_connType}; }

    bool Deliver(uint32_t bytes, const uint8_t* data, uint32_t* used) {
        if (m_filter)
            return m_filter->Receive(m_notify, this, bytes, data, used);
        return m_notify->OnRead(this, bytes, data, used);
    }

    void LeaveNoDataList() {
        if (!m_noDataLink.IsLinked())
            return;
        NoDataState& state = NoData();
        CCriticalSectionScope scope(state.lock);
        m_noDataLink.Unlink();
    }

    bool RouteAccepted(uint32_t bytes, const uint8_t* data, uint32_t* used) {
        *used = 0;
        TolmConnectPrefix prefix;
        if (!TolmSocketParsePrefix(bytes, data, &prefix))
            return false;
        ITolmSocketNotify* notify = nullptr;
        void* user = nullptr;
        const TolmListenerLookup lookup = s_lookup.load(std::memory_order_acquire);
        if (!lookup || !lookup(prefix, &notify, &user) || !notify)
            return false;
        m_notify = notify;
        m_connType = prefix.connType;
        LeaveNoDataList();
        uint32_t acceptUsed = 0;
        const TolmAcceptInfo info = {m_remote, m_local, prefix.value1, prefix.value2, user, prefix.connType,
                                     bytes - prefix.bytes, data + prefix.bytes, &acceptUsed};
        const bool accepted = m_notify->OnAccept(this, info);
        uint32_t total = prefix.bytes + (acceptUsed < bytes - prefix.bytes ? acceptUsed : bytes - prefix.bytes);
        bool result = accepted;
        if (accepted && total < bytes) {
            uint32_t readUsed = 0;
            result = Deliver(bytes - total, data + total, &readUsed);
            total += readUsed < bytes - total ? readUsed : bytes - total;
        }
        *used = total;
        return result;
    }

    CRefCount m_refCount{1};
    ISocket* m_socket = nullptr;
    NetAddress m_remote;
    NetAddress m_local;
    uint32_t m_created;
    ITolmSocketNotify* m_notify;
    uint32_t m_connType;
    ITolmSocketFilter* m_filter = nullptr;
};

class CNoDataTimer final : public ITimerCallback {
public:
    int32_t OnTimer() override;
    void Release() override {}
};

constinit CNoDataTimer s_noDataTimer;

NoDataState& NoData() {
    static NoDataState* state = [] {
        NoDataState* made = MemNew<NoDataState>(MemCategoryGetNetworking());
        // The link sits at a fixed place of the object, after its virtual
        // table pointers: offsetof works for it, which the compiler only
        // warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        made->list.SetLinkOffset(static_cast<int>(offsetof(CTolmSocket, m_noDataLink)));
#pragma GCC diagnostic pop
        return made;
    }();
    return *state;
}

int32_t CNoDataTimer::OnTimer() {
    NoDataState& state = NoData();
    CCriticalSectionScope scope(state.lock);
    while (state.enabled) {
        CTolmSocket* oldest = state.list.Head();
        if (!oldest)
            break;
        const int32_t left = static_cast<int32_t>(oldest->CreatedMs() + TOLM_NO_DATA_TIMEOUT_MS - TimeGetMs());
        if (left > 0)
            return left > static_cast<int32_t>(TOLM_NO_DATA_MIN_WAIT_MS) ? left
                                                                       : static_cast<int32_t>(TOLM_NO_DATA_MIN_WAIT_MS);
        oldest->m_noDataLink.Unlink();
        oldest->Close();
        state.closes.fetch_add(1, std::memory_order_relaxed);
    }
    return TIMER_NEVER;
}

void EnsureTimer(NoDataState& state) {
    if (!state.timer && !state.shutDown)
        TimerCreate(&s_noDataTimer, TIMER_NEVER, &state.timer);
}

void NoDataShutdown() {
    NoDataState& state = NoData();
    CTimer* timer;
    {
        CCriticalSectionScope scope(state.lock);
        state.shutDown = true;
        timer = state.timer;
        state.timer = nullptr;
    }
    if (timer) {
        timer->Delete();
        timer->Release();
    }
    CCriticalSectionScope scope(state.lock);
    while (CTolmSocket* socket = state.list.Head()) {
        socket->m_noDataLink.Unlink();
        socket->Close();
    }
}

class CAcceptFactory final : public ISocketNotifyFactory {
public:
    ISocketNotify* CreateNotify(ISocket* socket, const SocketConnectInfo& info) override {
        CTolmSocket* tolm = MemNew<CTolmSocket>(MemCategoryGetNetworking(), nullptr, 0u);
        tolm->Accepted(socket, info);
        NoDataState& state = NoData();
        CCriticalSectionScope scope(state.lock);
        EnsureTimer(state);
        if (state.timer && state.enabled)
            state.timer->Set(static_cast<int32_t>(TOLM_NO_DATA_TIMEOUT_MS), true);
        return tolm;
    }
    void Release() override {}
};

constinit CAcceptFactory s_acceptFactory;

}  // namespace

uint32_t TolmSocketGetConnType(uint32_t bytes, const uint8_t* data) {
    if (!bytes)
        return 0;
    if (data[0] == 0 && bytes > 11)
        return data[1];
    return data[0];
}

bool TolmSocketConnect(uint32_t* outConnectId, const NetAddress& remote, ITolmSocketNotify* notify,
                       uint32_t connectBytes, const void* connectData, const NetAddress* local, uint16_t localPort,
                       uint32_t timeoutMs, uint32_t sendBufferBytes, uint32_t receiveBufferBytes) {
    ASSERT(notify);
    const uint32_t connType = TolmSocketGetConnType(connectBytes, static_cast<const uint8_t*>(connectData));
    CTolmSocket* socket = MemNew<CTolmSocket>(MemCategoryGetNetworking(), notify, connType);
    if (!SocketConnect(outConnectId, remote, socket, connectBytes, connectData, timeoutMs, local, localPort,
                       sendBufferBytes, receiveBufferBytes, 0)) {
        socket->Release();
        return false;
    }
    return true;
}

bool TolmSocketParsePrefix(uint32_t bytes, const uint8_t* data, TolmConnectPrefix* out) {
    if (!bytes)
        return false;
    if (data[0]) {
        *out = {false, data[0], 0, 0, 1};
        return true;
    }
    if (bytes < 12)
        return false;
    const uint32_t length = BytesLoadLe16(data + 2);
    if (length <= 11 || length > bytes)
        return false;
    *out = {true, data[1], BytesLoadLe32(data + 4), BytesLoadLe32(data + 8), length};
    return true;
}

void TolmSocketSetListenerLookup(TolmListenerLookup lookup) { s_lookup.store(lookup, std::memory_order_release); }

ISocketNotifyFactory* TolmSocketCreateAcceptFactory() { return &s_acceptFactory; }

void TolmSocketSetNoDataTimeout(bool enabled) {
    NoDataState& state = NoData();
    CCriticalSectionScope scope(state.lock);
    state.enabled = enabled;
    EnsureTimer(state);
    if (state.timer)
        state.timer->Set(enabled ? static_cast<int32_t>(TOLM_NO_DATA_TIMEOUT_MS) : TIMER_NEVER, false);
}

uint32_t TolmSocketGetNoDataCloses() { return NoData().closes.load(std::memory_order_relaxed); }

uint32_t TolmSocketGetNoDataWaiting() {
    NoDataState& state = NoData();
    CCriticalSectionScope scope(state.lock);
    uint32_t count = 0;
    for (CTolmSocket* socket = state.list.Head(); socket; socket = state.list.Next(socket))
        ++count;
    return count;
}

void TolmSocketStartup() { StartupRegisterExit(NoDataShutdown); }
