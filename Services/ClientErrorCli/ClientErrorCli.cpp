// The error-report submitter: look-up, connect, one request, close.

#include "Services/ClientErrorCli/ClientErrorCli.h"

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/IoAddress/IoAddress.h"
#include "Services/Timer/Timer.h"

namespace {

// With a host of 127 single-byte characters and the longest numbers, the request is 228
// characters, well within this.
constexpr unsigned REQUEST_CHARS = 512;

// Guards s_host and s_port together, so a report never pairs the host of one setting with the port
// of another.
constinit CCriticalSection s_hostLock;
constinit char16_t s_host[CLIENT_ERROR_HOST_CHARS] = {};
constinit uint16_t s_port = CLIENT_ERROR_DEFAULT_PORT;

// One report. It holds a reference for its chain of steps (look-up,
// connect, connection) and one for its close timer; the last goes with it.
class CClientErrorSubmitter final : public ISocketNotify, public ITimerCallback {
public:
    // Both values are copied because the steps outlive ClientErrorPost, whose host buffer is a
    // local array.
    CClientErrorSubmitter(const NetErrorInfo& info, const char16_t* host) : m_info(info) {
        StrCopy(m_host, host, CLIENT_ERROR_HOST_CHARS);
    }

    // Uses up the count of one that m_refs starts with. The chain may end and delete the object at
    // once, so the caller must not touch it afterwards.
    void Start(uint16_t port) { IoAddressLookup(nullptr, &OnLookup, m_host, port, this); }

    void AddRef() { m_refs.AddRef(); }
    void Release() override {
        if (m_refs.Release())
            MemDelete(this);
    }

    // ---- ISocketNotify ----
    bool OnConnect(ISocket* socket, const SocketConnectInfo&) override {
        char request[REQUEST_CHARS];
        const unsigned length = ClientErrorFormatRequest(m_info, m_host, sizeof request, request);
        // This reference belongs to m_socket; OnClose gives it back.
        socket->AddRef();
        {
            // Holding the lock over both assignments makes OnClose and CloseSocket see the socket
            // and its timer together, even if the timer fires at once on another thread.
            CCriticalSectionScope scope(m_lock);
            m_socket = socket;
            // The answer is not read: the connection closes when it comes,
            // or after a while without it.
            AddRef();
            TimerCreate(this, CLIENT_ERROR_CLOSE_MS, &m_timer);
        }
        // Written only after m_socket and m_timer are set, so an answer or a close that follows
        // finds them.
        socket->Write(length, request);
        return true;
    }
    void OnConnectFailed(const SocketConnectInfo& info) override {
        char text[ADDRESS_TEXT_CHARS];
        AddressToStringA(info.remote, sizeof text, text, ADDRESS_FORMAT_ADDRESS_PORT);
        LogPrintfA(LOG_DEBUG, "CClientErrorSubmitter: Failed to connect to address %s", text);
        Release();
    }
    // Takes both pointers out under the lock, then releases them outside it. A timer that fires
    // later finds m_socket null and does nothing.
    void OnClose(ISocket*) override {
        ISocket* socket;
        CTimer* timer;
        {
            CCriticalSectionScope scope(m_lock);
            socket = m_socket;
            timer = m_timer;
            m_socket = nullptr;
            m_timer = nullptr;
        }
        if (timer)
            timer->Release();
        if (socket)
            socket->Release();
        // Ends the chain's reference. This must stay the last statement, outside the lock's scope,
        // since it may delete the object and m_lock with it.
        Release();
    }
    bool OnRead(ISocket*, uint32_t bytes, const uint8_t*, uint32_t* used) override {
        *used = bytes;
        CloseSocket();
        return false;
    }
    void OnWriteState(ISocket*, const uint32_t*) override {}

    // ---- ITimerCallback ----
    int32_t OnTimer() override {
        CloseSocket();
        return TIMER_NEVER;
    }

private:
    // With a private destructor a submitter cannot be deleted directly from outside; it ends when
    // Release drops the last reference.
    friend struct ::MemAccess;
    ~CClientErrorSubmitter() = default;

    static void OnLookup(void* user, const char16_t* host, unsigned count, const NetAddress* addresses) {
        auto* self = static_cast<CClientErrorSubmitter*>(user);
        if (!count) {
            LogPrintfA(LOG_DEBUG, "Couldn't find address for %S", host);
            self->Release();
            return;
        }
        uint32_t id = 0;
        // Only the first address is tried. Once the connect has started, the chain's reference
        // passes to OnConnectFailed or OnClose; otherwise it ends here.
        if (!SocketConnect(&id, addresses[0], self, 0, nullptr, 0, nullptr, 0, 0, 0, 0))
            self->Release();
    }

    // The extra reference keeps the socket alive if OnClose drops m_socket's reference meanwhile.
    // Close is called outside m_lock because OnClose takes that lock too.
    void CloseSocket() {
        ISocket* socket;
        {
            CCriticalSectionScope scope(m_lock);
            socket = m_socket;
            if (socket)
                socket->AddRef();
        }
        if (socket) {
            socket->Close();
            socket->Release();
        }
    }

    CRefCount m_refs{1};
    NetErrorInfo m_info;
    char16_t m_host[CLIENT_ERROR_HOST_CHARS];
    CCriticalSection m_lock;
    ISocket* m_socket = nullptr;
    CTimer* m_timer = nullptr;
};

}  // namespace

// A null host becomes the empty text, which turns posting off; port 0 selects the default port.
void ClientErrorSetReportHost(const char16_t* host, uint16_t port) {
    CCriticalSectionScope scope(s_hostLock);
    StrCopy(s_host, host ? host : u"", CLIENT_ERROR_HOST_CHARS);
    s_port = port ? port : CLIENT_ERROR_DEFAULT_PORT;
}

unsigned ClientErrorFormatRequest(const NetErrorInfo& info, const char16_t* host, unsigned chars, char* buffer) {
    char16_t name[CLIENT_ERROR_HOST_CHARS];
    StrCopy(name, host, CLIENT_ERROR_HOST_CHARS);
    const unsigned length = StrLen(name);
    // Strips one final dot from the copy, so "host." is sent as "host", while the look-up still
    // uses the name as it was set.
    if (length && name[length - 1] == u'.')
        name[length - 1] = 0;
    // Error and line go through 16 bits with a sign: a line of 40000 is written as -25536. A
    // negative print result becomes length 0.
    const int written = StrPrintf(buffer, chars,
                                  "POST /clienterror/post/%d/%d/%d/%d/ HTTP/1.1\r\nHost: %S\r\nContent-Length: 0\r\n\r\n",
                                  static_cast<int>(static_cast<int16_t>(info.error)), static_cast<int>(info.product),
                                  static_cast<int>(info.module), static_cast<int>(static_cast<int16_t>(info.line)),
                                  name);
    return written > 0 ? static_cast<unsigned>(written) : 0;
}

void ClientErrorPost(const NetErrorInfo& info) {
    char16_t host[CLIENT_ERROR_HOST_CHARS];
    uint16_t port;
    {
        // Copies the settings so that the lock is not held during the look-up.
        CCriticalSectionScope scope(s_hostLock);
        StrCopy(host, s_host, CLIENT_ERROR_HOST_CHARS);
        port = s_port;
    }
    if (!host[0]) {
        LogPrintfA(LOG_DEBUG, "Couldn't find address for %S", host);
        return;
    }
    CClientErrorSubmitter* submitter = MemNew<CClientErrorSubmitter>(MemCategoryGetNetworking(), info, host);
    submitter->Start(port);
}
