// The network steps of the diagnostic utility: look-ups, the external
// address and the connect tests, over the platform's asynchronous sockets.

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/DiagLib/DiagInt.h"

namespace {

// The longest a waiter goes on before it looks at the cancel flag again.
constexpr uint32_t POLL_MS = 50;

// The end of a routine, set from a socket or look-up thread. The routine's
// object lives on the waiter's stack and goes once the wait returns, which
// may be while Set is still inside the event: Set holds the lock throughout,
// and the end of the object waits for it.
class CDoneEvent {
public:
    CDoneEvent() = default;
    CDoneEvent(const CDoneEvent&) = delete;
    CDoneEvent& operator=(const CDoneEvent&) = delete;
    // Taking the lock is the whole point: it blocks until a Set still in progress has left the
    // event.
    ~CDoneEvent() { CCriticalSectionScope scope(m_lock); }

    void Set() {
        CCriticalSectionScope scope(m_lock);
        m_event.Set();
    }
    bool WaitTimeout(uint32_t milliseconds, bool alertable) { return m_event.WaitTimeout(milliseconds, alertable); }

private:
    CCriticalSection m_lock;
    CEvent m_event{false, true};
};

// Waits for the event until the time is up or a cancel; true when the event came.
bool WaitOrCancel(CDoneEvent* event, DiagCancel* cancel, uint32_t milliseconds) {
    // Time is counted in slices, so 10000 ms is 200 waits of 50 ms. The event is checked before
    // the cancel, so a result that has already arrived wins over a cancel.
    for (uint32_t waited = 0; waited < milliseconds; waited += POLL_MS) {
        if (event->WaitTimeout(POLL_MS, false))
            return true;
        if (cancel && cancel->IsSet())
            return false;
    }
    return false;
}

class CLookup final : public IAddressLookupNotify {
public:
    void OnLookup(const char16_t*, unsigned count, const NetAddress* addresses) override {
        // The addresses are stored before the event is set, so the waiter can read them without a
        // lock once its wait returns.
        for (unsigned i = 0; i < count; ++i)
            m_addresses.Add(addresses[i]);
        m_done.Set();
    }
    CDoneEvent m_done;
    TArray<NetAddress> m_addresses;
};

}  // namespace

bool DiagLookup(const char* host, uint16_t port, TArray<NetAddress>* addresses, DiagCancel* cancel) {
    CLookup lookup;
    TString<char16_t> wide;
    wide.AssignUtf8(host);
    uint32_t id = 0;
    AddressLookup(&id, wide.Str(), port, &lookup);
    if (!WaitOrCancel(&lookup.m_done, cancel, DIAG_WAIT_MS)) {
        // The cancel alone is not enough: the callback writes into lookup on this stack, so the
        // function stays until the callback has signalled its end.
        AddressLookupCancel(id);
        while (!lookup.m_done.WaitTimeout(DIAG_WAIT_STEP_MS, false)) {
        }
    }
    *addresses = lookup.m_addresses;
    // A failed, cancelled or timed-out look-up shows itself as an empty list.
    return addresses->Count() != 0;
}

namespace {

// Everything one routine connected, so that the test can close it all.
class CSocketSet {
public:
    void Add(ISocket* socket) {
        CCriticalSectionScope scope(m_lock);
        // The set holds a reference of its own, so a socket stays valid until Remove gives it up.
        socket->AddRef();
        m_sockets.Add(socket);
    }
    void Remove(ISocket* socket) {
        CCriticalSectionScope scope(m_lock);
        for (unsigned i = 0; i < m_sockets.Count(); ++i) {
            if (m_sockets[i] == socket) {
                m_sockets.RemoveAt(i);
                socket->Release();
                return;
            }
        }
    }
    void CloseAll() {
        TArray<ISocket*> sockets;
        {
            CCriticalSectionScope scope(m_lock);
            // Closes from a copy and outside the lock, because a close leads to OnClose and so to
            // Remove, which takes the same lock and changes the list. The extra reference keeps
            // each socket alive when Remove drops the set's own. The sockets leave the set through
            // Remove, not here.
            sockets = m_sockets;
            for (ISocket* socket : sockets)
                socket->AddRef();
        }
        for (ISocket* socket : sockets) {
            socket->Close();
            socket->Release();
        }
    }

private:
    CCriticalSection m_lock;
    TArray<ISocket*> m_sockets;
};

// One request and its answer. Exactly one of two ends sets m_done: a failed connect, or the close
// of a connected socket. Until then the object must stay alive.
class CEchoRequest final : public ISocketNotify {
public:
    bool OnConnect(ISocket* socket, const SocketConnectInfo&) override {
        // Stays set after the close, so it tells whether a connection was ever made.
        m_connected = true;
        m_sockets.Add(socket);
        return true;
    }
    void OnConnectFailed(const SocketConnectInfo&) override { m_done.Set(); }
    void OnClose(ISocket* socket) override {
        // The set is updated before the event: once m_done is set the waiter may destroy this
        // object.
        m_sockets.Remove(socket);
        m_done.Set();
    }
    bool OnRead(ISocket*, uint32_t bytes, const uint8_t* buffer, uint32_t* used) override {
        CCriticalSectionScope scope(m_lock);
        // An answer may arrive in several pieces, so they are joined here and searched when the
        // connection is over.
        m_received.Append(reinterpret_cast<const char*>(buffer), 0, bytes);
        *used = bytes;
        return true;
    }
    void OnWriteState(ISocket*, const uint32_t*) override {}

    CDoneEvent m_done;
    CSocketSet m_sockets;
    CCriticalSection m_lock;
    TString<char> m_received;
    std::atomic<bool> m_connected{false};
};

// The text between "<body>" and "</body>", or false.
bool Body(const TString<char>& page, const char** start, unsigned* length) {
    // Matches the tag exactly: one with attributes or capitals is not found.
    const char* open = StrStr(page.Str(), "<body>");
    if (!open)
        return false;
    // Skips the 6 characters of "<body>". The result points into the page and is not terminated at
    // length, so the page must not change while it is used.
    open += 6;
    const char* close = StrStr(open, "</body>");
    if (!close)
        return false;
    *start = open;
    *length = static_cast<unsigned>(close - open);
    return true;
}

}  // namespace

void DiagExternalAddress(const DiagConfig& config, CDiagOutput* output, DiagCancel* cancel) {
    const char* host = config.echoHost.Str();
    TArray<NetAddress> addresses;
    if (!DiagLookup(host, config.httpPort, &addresses, cancel)) {
        output->Printf("%s - address lookup failed\n", host);
        return;
    }
    CEchoRequest request;
    TString<char> get;
    get.Printf("GET /index.html HTTP/1.1\r\nHost: %s\r\n\r\n", host);
    uint32_t connectId = 0;
    // Tries the first address only; a successful look-up guarantees there is one. The request text
    // is handed over with the connect.
    SocketConnect(&connectId, addresses[0], &request, get.Length(), get.Str(), 0, nullptr, 0, 0, 0, 0);
    // The event comes with the close, not with the answer. If the server keeps the connection
    // open, the wait runs its full time, the socket is closed here and what arrived is still used.
    if (!WaitOrCancel(&request.m_done, cancel, DIAG_WAIT_MS)) {
        // One call ends an attempt still connecting, the other a socket already connected. The
        // loop then waits for the last callback, since request is on this stack.
        SocketCancelConnect(connectId);
        request.m_sockets.CloseAll();
        while (!request.m_done.WaitTimeout(DIAG_WAIT_STEP_MS, false)) {
        }
    }
    if (!request.m_connected.load(std::memory_order_acquire)) {
        output->Printf("Connect failed\n");
        return;
    }
    // Held to the end of the function because start points into m_received.
    CCriticalSectionScope scope(request.m_lock);
    const char* start = nullptr;
    unsigned length = 0;
    if (!Body(request.m_received, &start, &length)) {
        output->Printf("Invalid http response\n");
        return;
    }
    output->Printf("%.*s\n\n", static_cast<int>(length), start);
}

namespace {

class CConnectTest;

// One connect attempt to one address and port.
class CAttempt final : public ISocketNotify {
public:
    // An attempt lives on the heap and deletes itself in its last callback; if the connect never
    // starts, DiagConnectTest deletes it.
    CAttempt(CConnectTest* test, const NetAddress& address) : m_test(test), m_address(address) {}
    bool OnConnect(ISocket* socket, const SocketConnectInfo&) override;
    void OnConnectFailed(const SocketConnectInfo&) override;
    void OnClose(ISocket* socket) override;
    bool OnRead(ISocket*, uint32_t bytes, const uint8_t*, uint32_t* used) override {
        *used = bytes;
        return true;
    }
    void OnWriteState(ISocket*, const uint32_t*) override {}

    CConnectTest* m_test;
    NetAddress m_address;
};

// Shared by all attempts of one host. m_pending counts those not yet ended, and the last to end
// sets m_done.
class CConnectTest {
public:
    explicit CConnectTest(CDiagOutput* output) : m_output(output) {}
    void Report(const NetAddress& address, bool succeeded) {
        char text[ADDRESS_TEXT_CHARS];
        AddressToStringA(address, ADDRESS_TEXT_CHARS, text, ADDRESS_FORMAT_ADDRESS_PORT);
        m_output->Printf("%20s - connect %s\n", text, succeeded ? "succeeded" : "failed");
    }
    void Begin() { m_pending.fetch_add(1, std::memory_order_acq_rel); }
    // The attempt that ends the last one closes the report.
    void End() {
        // fetch_sub returns the old value, so 1 means this was the last. The blank line is printed
        // before Set, as the test may be gone right after it.
        if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            m_output->Printf("\n");
            m_done.Set();
        }
    }

    CDiagOutput* m_output;
    // Starts at 1 for the launching loop itself, so attempts that end early cannot bring it to
    // zero while others are still being started.
    std::atomic<unsigned> m_pending{1};
    CDoneEvent m_done;
    CSocketSet m_sockets;
};

bool CAttempt::OnConnect(ISocket* socket, const SocketConnectInfo&) {
    // Success is reported at once, but the attempt counts as pending until its socket closes; the
    // set lets CloseAll reach it.
    m_test->m_sockets.Add(socket);
    m_test->Report(m_address, true);
    return true;
}

void CAttempt::OnConnectFailed(const SocketConnectInfo&) {
    m_test->Report(m_address, false);
    // Copied first, because m_test goes with this object. End comes last: it may let the waiter
    // destroy the test.
    CConnectTest* test = m_test;
    MemDelete(this);
    test->End();
}

void CAttempt::OnClose(ISocket* socket) {
    m_test->m_sockets.Remove(socket);
    CConnectTest* test = m_test;
    MemDelete(this);
    test->End();
}

}  // namespace

void DiagConnectTest(const char* host, const uint16_t* ports, unsigned portCount, CDiagOutput* output,
                     DiagCancel* cancel) {
    TArray<NetAddress> addresses;
    // The port given here hardly matters, as each attempt sets its own below.
    if (!DiagLookup(host, portCount ? ports[0] : 0, &addresses, cancel)) {
        output->Printf("%s - address lookup failed\n", host);
        return;
    }
    output->Printf("%s\n", host);
    CConnectTest test(output);
    for (const NetAddress& found : addresses) {
        for (unsigned p = 0; p < portCount; ++p) {
            NetAddress address = found;
            AddressSetPort(&address, ports[p]);
            CAttempt* attempt = MemNew<CAttempt>(MemCategoryGetProgrammerData(), &test, address);
            // Counted before the connect starts, since a callback may end the attempt before
            // SocketConnect returns.
            test.Begin();
            uint32_t connectId = 0;
            // A connect that did not start is finished here with the same steps as
            // OnConnectFailed.
            if (!SocketConnect(&connectId, address, attempt, 0, nullptr, 0, nullptr, 0, 0, 0, 0)) {
                test.Report(address, false);
                MemDelete(attempt);
                test.End();
            }
        }
    }
    // Gives up the loop's own count. With 2 addresses and 3 ports the count is at most 7, and the
    // six attempts bring it to zero after this. With no ports this call ends the test.
    test.End();
    if (!WaitOrCancel(&test.m_done, cancel, DIAG_WAIT_MS)) {
        // Connected attempts stay open until closed: close them now.
        test.m_sockets.CloseAll();
        // Closing is repeated every second to catch attempts that connected after the last pass;
        // the test must outlive them all.
        while (!test.m_done.WaitTimeout(DIAG_WAIT_STEP_MS, false))
            test.m_sockets.CloseAll();
    }
}
