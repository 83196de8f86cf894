// Plain TCP connections of the platform's sockets behind IStsConnection.

#include <atomic>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/StsLib/StsSocket.h"
#include "Services/TolmSocket/TolmSocket.h"

namespace {

class CStsPlainConn;

// What a filter sees of the connection: a TolmSocket whose reads go on to
// the connection's notify. It lives inside the connection and shares its
// references.
class CStsFilterLink final : public ITolmSocket, public ITolmSocketNotify {
public:
    explicit CStsFilterLink(CStsPlainConn* connection) : m_connection(connection) {}

    // ITolmSocket.
    void Release() override;
    void AddRef() override;
    unsigned GetRefCount() override { return 1; }
    void Close() override;
    void SetNagle(bool on) override;
    bool SendBuffers(unsigned count, const SocketBuffer* buffers) override;
    bool Send(uint32_t bytes, const void* data) override {
        const SocketBuffer buffer = {bytes, data};
        return SendBuffers(1, &buffer);
    }
    bool SendNotify(ISocketWriteNotify*, uint32_t, const void*) override { return false; }
    bool Duplicate(TArray<uint8_t>*, uint32_t) override { return false; }
    void CloseDuplicated() override {}
    void SetNotify(ITolmSocketNotify*) override {}
    void SetFilter(ITolmSocketFilter*) override {}

    // ITolmSocketNotify: the filter's plain text on its way to the owner.
    bool OnConnect(ITolmSocket*, const TolmConnectInfo&) override { return false; }
    void OnConnectFailed(const TolmConnectInfo&) override {}
    bool OnAccept(ITolmSocket*, const TolmAcceptInfo&) override { return false; }
    // The connection tells its notify of the close itself.
    void OnDisconnect(ITolmSocket*) override {}
    bool OnRead(ITolmSocket*, uint32_t bytes, const uint8_t* data, uint32_t* used) override;
    void OnSendQueue(ITolmSocket*, uint32_t) override {}

private:
    CStsPlainConn* m_connection;
};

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

    void AddRef() override { m_refCount.AddRef(); }
    void Release() override {
        if (m_refCount.Release())
            MemDelete(this);
    }

    bool Send(unsigned count, const SocketBuffer* buffers) override {
        ITolmSocketFilter* filter;
        TRef<ISocket> socket = GetSocket(&filter);
        if (!socket)
            return false;
        if (!filter)
            return socket->Write(count, buffers);
        const bool sent = filter->Send(socket.Get(), count, buffers);
        filter->Release();
        return sent;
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
    bool SetFilter(ITolmSocketFilter* filter) override {
        ASSERT(filter);
        ISocket* socket;
        {
            CCriticalSectionScope scope(m_lock);
            if (!m_socket || m_filter)
                return false;
            filter->AddRef();
            m_filter = filter;
            socket = m_socket;
            socket->AddRef();
        }
        filter->Attach(&m_filterLink, &m_filterLink, socket);
        socket->Release();
        return true;
    }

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
        ITolmSocketFilter* filter;
        GetSocket(&filter).Reset();
        if (filter) {
            filter->Closed(nullptr, &m_filterLink);
            filter->Release();
        }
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
        // Bytes that reach this point before a filter is set are plain; the
        // notify may set one while it reads them.
        ITolmSocketFilter* filter;
        GetSocket(&filter).Reset();
        if (!filter)
            return m_notify->OnReceive(bytesAvailable, buffer, outBytesProcessed);
        const bool kept = filter->Receive(&m_filterLink, &m_filterLink, bytesAvailable, buffer, outBytesProcessed);
        filter->Release();
        return kept;
    }
    bool DeliverPlain(uint32_t bytes, const uint8_t* data, uint32_t* used) {
        return m_notify && m_notify->OnReceive(bytes, data, used);
    }
    void OnWriteState(ISocket*, const uint32_t* pendingFlag) override { m_notify->OnSendQueueFull(*pendingFlag != 0); }

private:
    friend struct ::MemAccess;
    ~CStsPlainConn() {
        if (m_filter)
            m_filter->Release();
    }

    TRef<ISocket> GetSocket() {
        CCriticalSectionScope scope(m_lock);
        return TRef<ISocket>(m_socket);
    }
    // The socket and, when set, the filter with a reference for the caller.
    TRef<ISocket> GetSocket(ITolmSocketFilter** outFilter) {
        CCriticalSectionScope scope(m_lock);
        *outFilter = m_filter;
        if (m_filter)
            m_filter->AddRef();
        return TRef<ISocket>(m_socket);
    }

    void EndLink() {
        std::exchange(m_notify, nullptr)->Release();
        Release();
    }

    CRefCount m_refCount{1};
    CCriticalSection m_lock;
    IStsConnectionNotify* m_notify;
    ISocket* m_socket;
    ITolmSocketFilter* m_filter = nullptr;  // under m_lock once set
    CStsFilterLink m_filterLink{this};
};

void CStsFilterLink::Release() { m_connection->Release(); }
void CStsFilterLink::AddRef() { m_connection->AddRef(); }
void CStsFilterLink::Close() { m_connection->Close(false); }
void CStsFilterLink::SetNagle(bool on) { m_connection->SetNagle(on); }
bool CStsFilterLink::SendBuffers(unsigned count, const SocketBuffer* buffers) {
    return m_connection->Send(count, buffers);
}
bool CStsFilterLink::OnRead(ITolmSocket*, uint32_t bytes, const uint8_t* data, uint32_t* used) {
    return m_connection->DeliverPlain(bytes, data, used);
}

}  // namespace

bool StsConnectPlain(uint32_t* outConnectId, const StsConnectParams& params, IStsConnectionNotify* notify) {
    TRef<CStsPlainConn> connection =
        TRef<CStsPlainConn>::Adopt(MemNew<CStsPlainConn>(MemCategoryGetNetworking(), notify, nullptr));
    if (SocketConnect(outConnectId, params.target, connection.Get(), params.dataBytes, params.data, 0, params.local,
                      0, params.sendBufferBytes, params.receiveBufferBytes, 0)) {
        connection.Detach();  // the socket layer's now
        return true;
    }
    // No attempt was made: the link never began, and the caller's reference
    // to the notify goes with it.
    notify->Release();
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
