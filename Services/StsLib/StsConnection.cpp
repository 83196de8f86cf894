// Plain TCP connections of the platform's sockets behind IStsConnection.

#include <atomic>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/StsLib/StsSocket.h"

namespace {

// One reference belongs to the link itself, from the connect (or accept)
// to its end (OnConnectFailed or OnClose); the socket holds another while it
// keeps the connection. The notify is held for as long as the link lives.
class CStsPlainConn final : public IStsConnection, public ISocketNotify {
public:
    CStsPlainConn(IStsConnectionNotify* notify, ISocket* accepted) : m_notify(notify), m_socket(accepted) {
        if (m_notify)
            m_notify->AddRef();
        if (m_socket)
            m_socket->AddRef();
    }

    void SetNotify(IStsConnectionNotify* notify) {
        ASSERT(!m_notify && notify);
        notify->AddRef();
        m_notify = notify;
    }

    void AddRef() override { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() override {
        ASSERTMSG(m_refCount.load(std::memory_order_acquire), "m_refCount.count");
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            MemDelete(this);
    }

    bool Send(unsigned count, const SocketBuffer* buffers) override {
        TRef<ISocket> socket = GetSocket();
        return socket && socket->Write(count, buffers);
    }
    void Close(bool) override {
        if (TRef<ISocket> socket = GetSocket())
            socket->Close();
    }
    void SetNagle(bool on) override {
        if (TRef<ISocket> socket = GetSocket())
            socket->SetNagle(on);
    }
    void SetOption(uint32_t) override {}

    bool OnConnect(ISocket* socket, const SocketConnectInfo& info) override {
        {
            CCriticalSectionScope scope(m_lock);
            ASSERT(!m_socket);
            socket->AddRef();
            m_socket = socket;
        }
        m_notify->OnConnected(this, info);
        return true;
    }
    void OnConnectFailed(const SocketConnectInfo& info) override {
        m_notify->OnConnectFailed(info);
        EndLink();
    }
    void OnClose(ISocket*) override {
        m_notify->OnDisconnected(this);
        ISocket* socket;
        {
            CCriticalSectionScope scope(m_lock);
            socket = std::exchange(m_socket, nullptr);
        }
        if (socket)
            socket->Release();
        EndLink();
    }
    bool OnRead(ISocket*, uint32_t bytesAvailable, const uint8_t* buffer, uint32_t* outBytesProcessed) override {
        return m_notify->OnReceive(bytesAvailable, buffer, outBytesProcessed);
    }
    void OnWriteState(ISocket*, const uint32_t* pendingFlag) override { m_notify->OnSendQueueFull(*pendingFlag != 0); }

private:
    friend struct ::MemAccess;
    ~CStsPlainConn() = default;

    TRef<ISocket> GetSocket() {
        CCriticalSectionScope scope(m_lock);
        return TRef<ISocket>(m_socket);
    }

    void EndLink() {
        std::exchange(m_notify, nullptr)->Release();
        Release();
    }

    std::atomic<uint32_t> m_refCount{1};
    CCriticalSection m_lock;
    IStsConnectionNotify* m_notify;
    ISocket* m_socket;
};

}  // namespace

bool StsConnectPlain(uint32_t* outConnectId, const StsConnectParams& params, IStsConnectionNotify* notify) {
    CStsPlainConn* connection = MemNew<CStsPlainConn>(MemCategoryGetNetworking(), notify, nullptr);
    if (SocketConnect(outConnectId, params.target, connection, params.dataBytes, params.data, 0, params.local, 0,
                      params.sendBufferBytes, params.receiveBufferBytes, 0))
        return true;
    // No attempt was made: the link never began.
    notify->Release();
    connection->Release();
    return false;
}

IStsConnection* StsConnectionAccepted(ISocket* socket, ISocketNotify** outSocketNotify) {
    CStsPlainConn* connection = MemNew<CStsPlainConn>(MemCategoryGetNetworking(), nullptr, socket);
    *outSocketNotify = connection;
    return connection;
}

void StsConnectionSetNotify(IStsConnection* connection, IStsConnectionNotify* notify) {
    static_cast<CStsPlainConn*>(connection)->SetNotify(notify);
}
