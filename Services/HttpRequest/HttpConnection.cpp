// One HTTP connection: its socket, the request in flight and the reader of
// responses, with bodies by length or in chunks.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/HttpRequest/HttpRequestInt.h"

namespace {

// Whether a Transfer-Encoding value, up to any ';', is "chunked".
bool IsChunkedValue(const char* text) {
    unsigned length = 0;
    while (text[length] && text[length] != ';')
        ++length;
    while (length && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    return length == 7 && !StrCmpI(text, "chunked", 7);
}

// How a response's body is framed (RFC 9112 section 6.3).
enum class EHttpFraming : uint8_t { None, Length, Chunked, Refused };

EHttpFraming FramingOf(const CInetMsg* response) {
    const uint32_t status = response->GetStatusCode();
    // These never carry a body, whatever their length header says.
    if (status == 204 || status == 304)
        return EHttpFraming::None;
    const InetHeaderEntry* entry = response->FindHeader(INET_TRANSFER_ENCODING);
    if (!entry || !entry->first)
        return EHttpFraming::Length;
    // A coding other than chunked is one this client cannot undo, and
    // without chunked last the body would run to the end of the link.
    for (const InetHeaderValue* value = entry->first; value; value = value->next) {
        if (!IsChunkedValue(value->text) || value != entry->last)
            return EHttpFraming::Refused;
    }
    return EHttpFraming::Chunked;
}

bool HasConnectionToken(const CInetMsg* response, const char* token) {
    const InetHeaderEntry* entry = response->FindHeader(INET_CONNECTION);
    for (const InetHeaderValue* value = entry ? entry->first : nullptr; value; value = value->next) {
        if (!StrCmpI(value->text, token))
            return true;
    }
    return false;
}

// Milliseconds as the scan's signed times hold them.
int32_t ClampMs(uint32_t ms) { return ms > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(ms); }

}  // namespace

CHttpConnection::CHttpConnection(CHttpClientImpl* client, const NetAddress& address)
    : m_client(client), m_address(address), m_body(sizeof m_bodyMemory, m_bodyMemory, HTTP_BODY_CHUNK_BYTES) {
    client->AddRef();
    HttpCountConnections(1);
}

CHttpConnection::~CHttpConnection() {
    ASSERTMSG(!m_notify.load(std::memory_order_relaxed), "!m_notify");
    if (m_socket)
        m_socket->Release();
    m_client->Release();
    HttpCountConnections(-1);
}

void CHttpConnection::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

bool CHttpConnection::Connect() {
    AddRef();  // the socket layer's, until OnConnectFailed or OnClose
    if (SocketConnect(&m_connectId, m_address, this, 0, nullptr, 0, nullptr, 0, 0, 0, 0))
        return true;
    Release();
    return false;
}

bool CHttpConnection::HasUnreadBytes(ISocket* socket) const {
    return socket->ReceivedBytes() > m_consumed.load(std::memory_order_relaxed);
}

void CHttpConnection::Send(HttpQueuedRequest& request) {
    ISocket* socket;
    bool unread = false;
    {
        CCriticalSectionScope scope(m_lock);
        ASSERTMSG(!m_notify.load(std::memory_order_relaxed), "!m_notify");
        socket = m_socket;
        if (socket) {
            socket->AddRef();
            // Bytes that came while the link was idle would read as this
            // request's answer: the request waits for another link.
            unread = HasUnreadBytes(socket);
        }
        if (!unread)
            m_notify.store(request.notify, std::memory_order_release);
    }
    if (unread) {
        socket->Release();
        LogPrintfA(LOG_ERROR, "HTTP - unexpected data on an idle link, no request in flight");
        m_spokeFirst.store(true, std::memory_order_relaxed);
        m_client->Requeue(request);
        ForceClose(HTTP_ERROR_CONNECTION, false);
        return;
    }
    request.notify = nullptr;
    const uint32_t now = TimeGetMs();
    const int32_t deadline = request.deadlineMs ? ClampMs(request.deadlineMs) : HTTP_NO_TIMEOUT;
    m_sentAt.store(now, std::memory_order_relaxed);
    m_deadlineMs.store(deadline, std::memory_order_relaxed);
    m_timeoutMs.store(ClampMs(request.timeoutMs), std::memory_order_relaxed);
    m_lastActivity.store(now, std::memory_order_relaxed);
    HttpCountInFlight(1);
    HttpTimerRequest(deadline != HTTP_NO_TIMEOUT && request.deadlineMs < request.timeoutMs ? request.deadlineMs
                                                                                          : request.timeoutMs);
    const bool sent = socket && socket->Write(request.length, request.bytes);
    if (socket)
        socket->Release();
    MEM_FREE(request.bytes);
    request.bytes = nullptr;
    if (sent)
        return;
    LogPrintfA(LOG_ERROR, "Socket has been closed");
    m_state.store(HTTP_ERROR_CLOSED, std::memory_order_relaxed);
    if (IHttpNotify* notify = TakeNotify()) {
        notify->OnError(StsError(HTTP_ERROR_CLOSED, 0, 0, "socket has been closed"));
        notify->Release();
    }
}

IHttpNotify* CHttpConnection::TakeNotify() {
    IHttpNotify* notify;
    {
        CCriticalSectionScope scope(m_lock);
        notify = m_notify.exchange(nullptr, std::memory_order_acq_rel);
    }
    if (notify) {
        HttpCountInFlight(-1);
        m_timeoutMs.store(HTTP_NO_TIMEOUT, std::memory_order_relaxed);
        m_deadlineMs.store(HTTP_NO_TIMEOUT, std::memory_order_relaxed);
    }
    return notify;
}

void CHttpConnection::ForceClose(uint32_t reason, bool log) {
    if (log) {
        char text[ADDRESS_TEXT_CHARS];
        AddressToStringA(m_address, sizeof text, text, ADDRESS_FORMAT_ADDRESS_PORT);
        LogPrintfA(LOG_ERROR, "Forcing disconnect on {%s}, reason: %d.", text, reason);
    }
    m_state.store(reason, std::memory_order_relaxed);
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
    } else if (m_connectId) {
        SocketCancelConnect(m_connectId);
    }
}

int32_t CHttpConnection::CheckTimeout(uint32_t now) {
    const int32_t timeout = m_timeoutMs.load(std::memory_order_relaxed);
    if (timeout == HTTP_NO_TIMEOUT)
        return HTTP_NO_TIMEOUT;
    const int32_t left =
        static_cast<int32_t>(m_lastActivity.load(std::memory_order_relaxed) + static_cast<uint32_t>(timeout) - now);
    const int32_t deadline = m_deadlineMs.load(std::memory_order_relaxed);
    const int32_t beforeDeadline =
        deadline == HTTP_NO_TIMEOUT
            ? INT32_MAX
            : static_cast<int32_t>(m_sentAt.load(std::memory_order_relaxed) + static_cast<uint32_t>(deadline) - now);
    if (left > 0 && beforeDeadline > 0)
        return left < beforeDeadline ? left : beforeDeadline;
    char text[ADDRESS_TEXT_CHARS];
    AddressToStringA(m_address, sizeof text, text, ADDRESS_FORMAT_ADDRESS_PORT);
    if (left > 0)
        LogPrintfA(LOG_ERROR, "HTTP response from IP {%s} still incomplete after %d ms", text, deadline);
    else
        LogPrintfA(LOG_ERROR, "Timeout HTTP request on IP: {%s}", text);
    m_timeoutMs.store(HTTP_NO_TIMEOUT, std::memory_order_relaxed);
    m_deadlineMs.store(HTTP_NO_TIMEOUT, std::memory_order_relaxed);
    ForceClose(HTTP_ERROR_TIMEOUT, true);
    return 0;
}

// ---- Socket notifications ----

bool CHttpConnection::OnConnect(ISocket* socket, const SocketConnectInfo&) {
    {
        CCriticalSectionScope scope(m_lock);
        ASSERTMSG(!m_socket, "!m_socket");
        ASSERTMSG(!m_notify.load(std::memory_order_relaxed), "!m_notify");
        socket->AddRef();
        m_socket = socket;
    }
    m_client->OnConnectionReady(this);
    return true;
}

void CHttpConnection::OnConnectFailed(const SocketConnectInfo&) {
    m_client->OnConnectionEnded(this, true);
    Release();
}

void CHttpConnection::OnClose(ISocket*) {
    ISocket* socket;
    {
        CCriticalSectionScope scope(m_lock);
        socket = m_socket;
        m_socket = nullptr;
    }
    // A request in flight hears the connection's state as its error.
    IHttpNotify* notify = TakeNotify();
    if (notify) {
        notify->OnError(StsError(m_state.load(std::memory_order_relaxed), 0, 0, "connection ended"));
        notify->Release();
    }
    if (socket)
        socket->Release();
    // A server that speaks unasked on every link counts against its address.
    m_client->OnConnectionEnded(this, notify != nullptr || m_spokeFirst.load(std::memory_order_relaxed));
    Release();
}

bool CHttpConnection::OnRead(ISocket* socket, uint32_t bytesAvailable, const uint8_t* buffer, uint32_t* outUsed) {
    ASSERTMSG(!m_socket || m_socket == socket, "!m_socket || m_socket == socket");
    const uint32_t now = TimeGetMs();
    const uint32_t elapsed = now - m_lastActivity.exchange(now, std::memory_order_relaxed);
    bool reusable = false;
    *outUsed = 0;
    bool ok = Receive(buffer, bytesAvailable, outUsed, &reusable);
    // Counted before the next request can go out from the hand-over below.
    m_consumed.fetch_add(*outUsed, std::memory_order_relaxed);
    // A response ended with more bytes already received behind it (read
    // and not yet handed over, or with the system): nobody asked for them.
    if (ok && !m_notify.load(std::memory_order_acquire) && HasUnreadBytes(socket))
        ok = Fail("HTTP - unexpected data after a response, no request in flight");
    m_pendingBytes += *outUsed;
    m_pendingMs += elapsed;
    if (reusable || !ok || m_pendingBytes >= HTTP_STATS_FLUSH_BYTES || m_pendingMs >= HTTP_STATS_FLUSH_MS ||
        m_client->PoolGeneration() != m_poolGeneration) {
        m_client->OnConnectionData(this, reusable && ok, m_pendingBytes, m_pendingMs, &m_poolGeneration);
        m_pendingBytes = 0;
        m_pendingMs = 0;
    }
    if (ok && !m_closeLink)
        return true;
    m_closeLink = false;
    socket->Close();
    return ok;
}

// ---- The reader ----

bool CHttpConnection::Fail(const char* text) {
    LogPrintfA(LOG_ERROR, "%s", text);
    return false;
}

bool CHttpConnection::Deliver(const uint8_t* bytes, uint32_t count, uint32_t flags) {
    // Only this reading thread takes the notify of a response away.
    IHttpNotify* notify = m_notify.load(std::memory_order_acquire);
    if (!notify)
        return false;
    const bool kept = notify->OnData(&m_body, m_response.Get(), bytes, count, flags);
    if (!kept)
        DropNotify();
    return kept;
}

void CHttpConnection::DropNotify() {
    // The caller gave the response up: it hears nothing more, and the link
    // (with the rest of the body) goes without counting against the address.
    if (IHttpNotify* notify = TakeNotify())
        notify->Release();
}

void CHttpConnection::Complete(bool* reusable) {
    const bool close = m_closeAfter || HasConnectionToken(m_response.Get(), "close");
    m_response->Reset();
    m_body.Clear();
    m_recvState = HTTP_RECV_HEAD;
    m_remaining = 0;
    m_closeAfter = false;
    if (IHttpNotify* notify = TakeNotify())
        notify->Release();
    *reusable = !close;
    // A link that carries no more responses is ended here rather than left
    // to the server, which may keep it open.
    m_closeLink = close;
}

bool CHttpConnection::ReceiveHead(const uint8_t* bytes, uint32_t count, uint32_t* used, bool* reusable,
                                  bool* interim) {
    bool complete = false;
    CInetMsg* response = m_response.Get();
    if (!response->ParseHead(&complete, used, bytes, count)) {
        LogPrintfA(LOG_ERROR, "Invalid HTTP response from server {%s}", response->GetError());
        return false;
    }
    if (!complete)
        return true;
    const uint32_t status = response->GetStatusCode();
    if (status >= 100 && status < 200) {
        // Nothing here asks to switch protocols.
        if (status == 101)
            return Fail("HTTP - a switch of protocols that was not asked for");
        // An interim reply (100 Continue, 103 Early Hints): the final one
        // follows on the link.
        response->Reset();
        *interim = true;
        return true;
    }
    switch (FramingOf(response)) {
        case EHttpFraming::None:
            m_recvState = HTTP_RECV_BODY;
            m_remaining = 0;
            break;
        case EHttpFraming::Chunked:
            m_recvState = HTTP_RECV_CHUNK_SIZE;
            m_remaining = 0;
            // A length beside the chunks, or chunks from an HTTP/1.0
            // server, make the framing suspect: the body is read by its
            // chunks and the link is not used again.
            m_closeAfter = response->HasLengthHeader() || !response->GetMinorVersion();
            break;
        case EHttpFraming::Length:
            m_recvState = HTTP_RECV_BODY;
            m_remaining = static_cast<uint64_t>(response->GetContentLength());
            // Without a length the body (if any) runs to the end of the
            // link: it is not read, and the link is not used again.
            m_closeAfter = !response->HasLengthHeader();
            break;
        case EHttpFraming::Refused:
            return Fail("HTTP - a transfer coding this client cannot read");
    }
    // An HTTP/1.0 server keeps a link only when it says so.
    if (!response->GetMinorVersion() && !HasConnectionToken(response, "keep-alive"))
        m_closeAfter = true;
    const bool headOnly = m_recvState == HTTP_RECV_BODY && !m_remaining;
    if (!Deliver(nullptr, 0, headOnly ? HTTP_DATA_HEAD | HTTP_DATA_COMPLETE : HTTP_DATA_HEAD))
        return false;
    if (headOnly)
        Complete(reusable);
    return true;
}

bool CHttpConnection::ReceiveChunked(uint8_t byte) {
    switch (m_recvState) {
        case HTTP_RECV_CHUNK_SIZE: {
            const int digit = InetHexDigitValue(byte);
            if (digit >= 0) {
                m_remaining = m_remaining * 16 + static_cast<unsigned>(digit);
                // A size beyond 32 bits is refused rather than wrapped.
                return m_remaining <= UINT32_MAX || Fail("HTTP - invalid chunk size");
            }
            if (byte == '\r')
                m_recvState = HTTP_RECV_CHUNK_SIZE_LF;
            else if (byte == ' ' || byte == ';')
                m_recvState = HTTP_RECV_CHUNK_EXTENSION;
            else
                return Fail("HTTP - invalid chunk size");
            return true;
        }
        case HTTP_RECV_CHUNK_EXTENSION:
            if (byte == '\r')
                m_recvState = HTTP_RECV_CHUNK_SIZE_LF;
            return true;
        case HTTP_RECV_CHUNK_SIZE_LF:
            if (byte != '\n')
                return Fail("HTTP - invalid chunk size line ending");
            m_recvState = m_remaining ? HTTP_RECV_CHUNK_DATA : HTTP_RECV_TRAILER_START;
            return true;
        case HTTP_RECV_CHUNK_DATA_CR:
            if (byte != '\r')
                return Fail("HTTP - invalid chunk data");
            m_recvState = HTTP_RECV_CHUNK_DATA_LF;
            return true;
        case HTTP_RECV_CHUNK_DATA_LF:
            if (byte != '\n')
                return Fail("HTTP - invalid chunk data");
            m_recvState = HTTP_RECV_CHUNK_SIZE;
            m_remaining = 0;
            return true;
        case HTTP_RECV_TRAILER:
            if (byte == '\r')
                m_recvState = HTTP_RECV_TRAILER_LF;
            return true;
        case HTTP_RECV_TRAILER_LF:
            if (byte != '\n')
                return Fail("HTTP - invalid chunk trailer");
            m_recvState = HTTP_RECV_TRAILER_START;
            return true;
        case HTTP_RECV_TRAILER_START:
            m_recvState = byte == '\r' ? HTTP_RECV_END_LF : HTTP_RECV_TRAILER;
            return true;
        default:
            return Fail("HTTP - no data consumed, invalid response");
    }
}

bool CHttpConnection::Receive(const uint8_t* bytes, uint32_t count, uint32_t* used, bool* reusable) {
    uint32_t at = 0;
    while (at < count) {
        if (m_recvState == HTTP_RECV_HEAD) {
            // Bytes with no request in flight are not a response to anything.
            if (!m_notify.load(std::memory_order_acquire)) {
                *used = at;
                return Fail("HTTP - unexpected data, no request in flight");
            }
            uint32_t headUsed = 0;
            bool interim = false;
            if (!ReceiveHead(bytes + at, count - at, &headUsed, reusable, &interim)) {
                *used = at + headUsed;
                return false;
            }
            at += headUsed;
            if (*reusable || (m_recvState == HTTP_RECV_HEAD && !interim))
                break;
            continue;
        }
        if (m_recvState == HTTP_RECV_BODY || m_recvState == HTTP_RECV_CHUNK_DATA) {
            const uint32_t left = count - at;
            const uint32_t take = m_remaining < left ? static_cast<uint32_t>(m_remaining) : left;
            m_remaining -= take;
            const bool last = m_recvState == HTTP_RECV_BODY && !m_remaining;
            if (!m_remaining && m_recvState == HTTP_RECV_CHUNK_DATA)
                m_recvState = HTTP_RECV_CHUNK_DATA_CR;
            if (!Deliver(bytes + at, take, last ? HTTP_DATA_COMPLETE : 0)) {
                *used = at + take;
                return false;
            }
            at += take;
            if (last) {
                Complete(reusable);
                break;
            }
            continue;
        }
        if (m_recvState == HTTP_RECV_END_LF) {
            if (bytes[at] != '\n') {
                *used = at;
                return Fail("HTTP - invalid chunk trailer");
            }
            ++at;
            if (!Deliver(nullptr, 0, HTTP_DATA_COMPLETE)) {
                *used = at;
                return false;
            }
            Complete(reusable);
            break;
        }
        if (!ReceiveChunked(bytes[at])) {
            *used = at;
            return false;
        }
        ++at;
    }
    *used = at;
    return true;
}
