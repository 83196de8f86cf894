// Links of the program's TolmSocket ports that the shared STS listener
// hands to a manager: each becomes one of the manager's sockets through a
// connection object that speaks the STS library's connection interface.

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/StsInetSocket/StsInetInt.h"
#include "Services/TolmSocket/TolmSocket.h"

namespace {

// Joins a socket accepted elsewhere to a manager's own socket object. Listen registers a notify
// object whose OnAccept leads to AcceptHandedLink, which wraps the TolmSocket in a link, has the
// manager create a socket over it and then feeds that socket the first record and any bytes that
// came with it. Afterwards sends and closes go down through the link, while reads, queue states
// and the disconnect come up through it. The link holds one reference on the TolmSocket for its
// whole life, and its own first reference lasts until the disconnect.
class CTolmLink final : public IStsConnection, public ITolmSocketNotify {
public:
    explicit CTolmLink(ITolmSocket* socket) : m_socket(socket) { m_socket->AddRef(); }

    void SetNotify(IStsConnectionNotify* notify) { m_notify = notify; }

    // IStsConnection.
    void AddRef() override { m_refCount.AddRef(); }
    void Release() override {
        if (m_refCount.Release())
            MemDelete(this);
    }
    bool Send(unsigned count, const SocketBuffer* buffers) override { return m_socket->SendBuffers(count, buffers); }
    void Close(bool) override { m_socket->Close(); }
    void SetNagle(bool on) override { m_socket->SetNagle(on); }
    void SetOption(uint32_t) override {}
    bool SetFilter(ITolmSocketFilter* filter) override {
        m_socket->SetFilter(filter);
        return true;
    }

    // ITolmSocketNotify.
    bool OnConnect(ITolmSocket*, const TolmConnectInfo&) override { return false; }
    void OnConnectFailed(const TolmConnectInfo&) override {}
    bool OnAccept(ITolmSocket*, const TolmAcceptInfo&) override { return false; }
    void OnDisconnect(ITolmSocket*) override {
        // The socket's last call; the link's own reference goes with it.
        if (m_notify)
            m_notify->OnDisconnected(this);
        Release();
    }
    bool OnRead(ITolmSocket*, uint32_t bytes, const uint8_t* data, uint32_t* used) override {
        *used = 0;
        // Without a notify the read is refused, and the zero set above tells the caller that
        // nothing was consumed.
        return m_notify && m_notify->OnReceive(bytes, data, used);
    }
    void OnSendQueue(ITolmSocket*, uint32_t state) override {
        if (m_notify)
            m_notify->OnSendQueueFull(state != 0);
    }

private:
    friend struct ::MemAccess;
    ~CTolmLink() { m_socket->Release(); }

    CRefCount m_refCount{1};  // the TolmSocket's, until its disconnect
    ITolmSocket* m_socket;
    IStsConnectionNotify* m_notify = nullptr;
};

}  // namespace

// Keeps only a plain pointer to the manager, so the manager must outlive the registration that can
// call it.
class CStsInetManager::CListenNotify final : public ITolmSocketNotify {
public:
    explicit CListenNotify(CStsInetManager* manager) : m_manager(manager) {}
    bool OnConnect(ITolmSocket*, const TolmConnectInfo&) override { return false; }
    void OnConnectFailed(const TolmConnectInfo&) override {}
    bool OnAccept(ITolmSocket* socket, const TolmAcceptInfo& info) override {
        return m_manager->AcceptHandedLink(socket, info);
    }
    void OnDisconnect(ITolmSocket*) override {}
    bool OnRead(ITolmSocket*, uint32_t, const uint8_t*, uint32_t* used) override {
        *used = 0;
        return false;
    }
    void OnSendQueue(ITolmSocket*, uint32_t) override {}

private:
    CStsInetManager* m_manager;
};

// MemDelete needs the complete class, which is defined in this file.
void CStsInetManager::FreeListenNotify() { MemDelete(m_listenNotify); }

bool CStsInetManager::Listen(uint32_t value1, uint32_t value2, uint32_t, const char16_t*) {
    CCriticalSectionScope scope(m_lock);
    // Made by the first call and shared by later ones, so every registration of this manager
    // reports to the same object.
    if (!m_listenNotify)
        m_listenNotify = MemNew<CListenNotify>(MemCategoryGetNetworking(), this);
    StsInetListenRegister(m_listenNotify, m_params.connType, value1, value2, m_nameCopy, m_params.optionFlags);
    return true;
}

void CStsInetManager::StopListening(uint32_t value1, uint32_t value2, uint32_t, const char16_t*) {
    StsInetListenUnregister(m_listenNotify, m_params.connType, value1, value2, m_nameCopy, m_params.optionFlags);
    CCriticalSectionScope scope(m_lock);
    OnListenerClosed();
}

bool CStsInetManager::AcceptHandedLink(ITolmSocket* socket, const TolmAcceptInfo& info) {
    auto* dispatch = static_cast<StsInetDispatchData*>(info.user);
    StsNode target;
    StsNodeFromAddress(&target, info.first);
    // Adopt takes over the reference the link is born with, so the early return below destroys the
    // link and gives back its hold on the socket.
    TRef<CTolmLink> made = TRef<CTolmLink>::Adopt(MemNew<CTolmLink>(MemCategoryGetNetworking(), socket));
    TRef<CStsInetSocket> inet;
    {
        CCriticalSectionScope scope(m_lock);
        if (m_stopped || !QueryRunning())
            return false;
        inet = static_cast<CStsInetSocket*>(CreateSocket(target, made.Get()));
        // Set before the socket learns of the link, so that no read or disconnect can arrive while
        // the link has nobody to pass it to.
        made->SetNotify(inet.Get());
    }
    // The socket's notify keeps the link's first reference from here on.
    CTolmLink* const link = made.Detach();
    socket->SetNotify(link);
    bool kept = inet->AcceptRecord(dispatch->msg, dispatch->record);
    if (kept && info.bytesLeft) {
        uint32_t used = 0;
        // Bytes behind the first record take the same path as a later read. The count is added to
        // what the caller has already counted: with 16 in *info.used and 20 consumed here, it ends
        // at 36.
        kept = link->OnRead(socket, info.bytesLeft, info.data, &used);
        *info.used += used;
    }
    return kept;
}
