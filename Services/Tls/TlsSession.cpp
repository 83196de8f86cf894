// The session: handshake steps, the filter on the notifying socket, the
// data path, errors and alerts.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Tls/TlsSessionInt.h"

namespace {

// One allowed move: a message of this type takes the session from step from to step to. A type
// that may follow several steps has one row for each.
struct TlsStepMove {
    uint8_t type;
    uint8_t from;
    uint8_t to;
};

// Every handshake message sent or received, with the steps it may follow.
constexpr TlsStepMove TLS_STEP_MOVES[] = {
    {TLS_HANDSHAKE_CLIENT_HELLO, 0, 1},           {TLS_HANDSHAKE_CLIENT_HELLO, 17, 1},
    {TLS_HANDSHAKE_SERVER_HELLO, 1, 2},           {TLS_HANDSHAKE_CERTIFICATE, 2, 3},
    {TLS_HANDSHAKE_CERTIFICATE, 6, 7},            {TLS_HANDSHAKE_SERVER_KEY_EXCHANGE, 2, 4},
    {TLS_HANDSHAKE_SERVER_KEY_EXCHANGE, 3, 4},    {TLS_HANDSHAKE_CERTIFICATE_REQUEST, 2, 5},
    {TLS_HANDSHAKE_CERTIFICATE_REQUEST, 3, 5},    {TLS_HANDSHAKE_CERTIFICATE_REQUEST, 4, 5},
    {TLS_HANDSHAKE_SERVER_HELLO_DONE, 2, 6},      {TLS_HANDSHAKE_SERVER_HELLO_DONE, 3, 6},
    {TLS_HANDSHAKE_SERVER_HELLO_DONE, 4, 6},      {TLS_HANDSHAKE_SERVER_HELLO_DONE, 5, 6},
    {TLS_HANDSHAKE_CLIENT_KEY_EXCHANGE, 6, 8},    {TLS_HANDSHAKE_CLIENT_KEY_EXCHANGE, 7, 8},
    {TLS_HANDSHAKE_CERTIFICATE_VERIFY, 8, 9},     {TLS_HANDSHAKE_FINISHED, 10, 11},
    {TLS_HANDSHAKE_FINISHED, 12, 17},             {TLS_HANDSHAKE_FINISHED, 14, 15},
    {TLS_HANDSHAKE_FINISHED, 16, 17},
};

// The type field is 0 here and is not compared. In a full handshake the client's own message moves
// 8 or 9 to 10 and the server's moves 11 to 12; in a resumed one the server goes first, 2 to 14,
// and the client answers, 15 to 16.
constexpr TlsStepMove TLS_CHANGE_CIPHER_SPEC_MOVES[] = {{0, 8, 10}, {0, 9, 10}, {0, 11, 12}, {0, 2, 14}, {0, 15, 16}};

}  // namespace

// Sent and received messages share one step, so both sides' order is checked by the same table. A
// server key exchange at step 3 moves to 4; at step 6 no row fits, the step stays 6 and the result
// is false.
bool TlsStepForMessage(uint32_t* step, uint32_t type) {
    bool listed = false;
    for (const TlsStepMove& move : TLS_STEP_MOVES) {
        if (move.type != type)
            continue;
        listed = true;
        if (move.from == *step) {
            *step = move.to;
            return true;
        }
    }
    // A type with no row at all passes with the step unchanged, which lets extension handlers take
    // messages of their own. ReceivedHandshake still faults it when nobody handles it.
    return !listed;
}

bool TlsStepForChangeCipherSpec(uint32_t* step) {
    for (const TlsStepMove& move : TLS_CHANGE_CIPHER_SPEC_MOVES) {
        if (move.from == *step) {
            *step = move.to;
            return true;
        }
    }
    return false;
}

void TlsNotifySendAlert(ITlsSession* session, const TlsAlert& alert) { session->SendAlert(alert); }

void TlsNotifyContinue(ITlsSession* session) { session->Continue(); }

CTlsSession::CTlsSession(ITlsHandshakeNotify* notify, CryptRandomFunc random)
    : m_notify(notify), m_random(random), m_pendingData(256), m_sessionId(256) {
    ASSERT(random);
    m_recordWriter.SetVersion(TLS_VERSION_MAJOR, TLS_VERSION_MINOR);
}

CTlsSession::~CTlsSession() {
    // The timer's callback holds a plain pointer to this session, so the timer goes before
    // anything the callback uses.
    if (m_timer) {
        m_timer->Delete();
        m_timer->Release();
    }
    MemDelete(m_handshakeNotify);
    ReleaseFactories();
    // Only sets that were not yet handed over are still here; the parser and the writer own the
    // ones they were given.
    MemDelete(m_pendingReadSecurity);
    MemDelete(m_pendingWriteSecurity);
    if (m_socket)
        m_socket->Release();
    // The master secret and leftover plain text are wiped so that they do not stay readable in
    // freed memory.
    CryptWipe(m_masterSecret, sizeof m_masterSecret);
    if (m_pendingData.Count())
        CryptWipe(m_pendingData.Data(), m_pendingData.Count());
    if (m_unread.Count())
        CryptWipe(m_unread.Data(), m_unread.Count());
}

void CTlsSession::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

const CTlsSession::SuiteEntry* CTlsSession::FindSuite(uint32_t suite) const {
    for (const SuiteEntry& entry : m_cipherSuites) {
        if (entry.suite == suite)
            return &entry;
    }
    return nullptr;
}

void CTlsSession::ReleaseFactories() {
    for (SuiteEntry& entry : m_cipherSuites) {
        if (entry.factory)
            entry.factory->Release();
        // Cleared because this runs both when a handshake completes and in the destructor; the
        // second run then finds nothing to release.
        entry.factory = nullptr;
    }
}

// The factory is referenced until ReleaseFactories. The cipher and MAC components are kept as
// plain pointers and must outlive their use by the session. A suite may be added only once.
void CTlsSession::AddCipherSuite(uint32_t cipherSuite, ITlsKeyExchangeFactory* factory,
                                 const ITlsCipherComponent* cipher, const ITlsMacComponent* mac) {
    ASSERTMSG(!FindSuite(cipherSuite), "!m_cipherSuites.Find(cipherSuite)");
    ASSERT(factory && cipher && mac);
    factory->AddRef();
    m_cipherSuites.Add({cipherSuite, factory, cipher, mac});
}

// Appends one extension in wire form: a 2-byte type, a 2-byte length and the data, so 5 bytes of
// data take 9.
void CTlsSession::AddHelloExtension(uint32_t type, const void* data, unsigned bytes) {
    m_helloExtensions.WriteU16(static_cast<uint16_t>(type));
    m_helloExtensions.OpenVector(0xFFFF);
    m_helloExtensions.WriteBytes(data, bytes);
    m_helloExtensions.CloseVector();
}

// Handlers are called in the order they were added. The pointer is kept without a reference, so
// the handler must stay alive as long as the session can call it.
void CTlsSession::AddExtensionHandler(uint32_t type, ITlsExtensionHandler* handler) {
    ASSERT(handler);
    m_handlers.Add({type, handler});
}

void CTlsSession::GetVersion(uint8_t* major, uint8_t* minor) const {
    *major = TLS_VERSION_MAJOR;
    *minor = TLS_VERSION_MINOR;
}

void CTlsSession::AcceptHandshake() { ASSERTMSG(false, "AcceptHandshake unimplemented"); }
void CTlsSession::AcceptSession() { ASSERTMSG(false, "AcceptSession unimplemented"); }
void CTlsSession::SupportsCipherSuite() { ASSERTMSG(false, "SupportsCipherSuite unimplemented"); }

// ---- Sending ----

bool CTlsSession::SendRecordsLocked(uint8_t type, unsigned count, const SocketBuffer* buffers) {
    // Leaves before Seal, so the write sequence number does not move for a record that could not
    // be sent.
    if (!m_socket)
        return false;
    size_t total = 0;
    for (unsigned i = 0; i < count; ++i)
        total += buffers[i].length;
    // Data is gathered straight into the writer's buffer, and pieces from several buffers share a
    // record. 40000 bytes in all become records of 16384, 16384 and 7232, however they were split.
    uint8_t* payload = m_recordWriter.Payload();
    unsigned held = 0;
    size_t taken = 0;
    bool written = true;
    auto flush = [&] {
        const uint8_t* record;
        unsigned recordBytes;
        m_recordWriter.Seal(type, held, &record, &recordBytes);
        // Write stands first so that it runs even after an earlier failure; one failed write still
        // makes the whole result false.
        written = m_socket->Write(recordBytes, record) && written;
        held = 0;
    };
    for (unsigned i = 0; i < count; ++i) {
        const auto* from = static_cast<const uint8_t*>(buffers[i].data);
        uint32_t left = buffers[i].length;
        while (left) {
            // A full buffer is flushed only when more data follows. Exactly 16384 bytes therefore
            // make one record, with no empty one behind it.
            if (held == MAX_TLS_PLAINTEXT_LENGTH)
                flush();
            const unsigned take = MAX_TLS_PLAINTEXT_LENGTH - held < left ? MAX_TLS_PLAINTEXT_LENGTH - held : left;
            std::memcpy(payload + held, from, take);
            held += take;
            from += take;
            left -= take;
            taken += take;
        }
    }
    ASSERT(taken == total);
    // Unconditional, so a call with no data at all still sends one empty record.
    flush();
    return written;
}

bool CTlsSession::SendRecords(uint8_t type, const void* data, unsigned bytes) {
    const SocketBuffer buffer = {bytes, data};
    CCriticalSectionScope scope(m_sendLock);
    return SendRecordsLocked(type, 1, &buffer);
}

void CTlsSession::SendHandshake(uint32_t type, const void* body, unsigned bytes) {
    // The length field of a handshake header has 24 bits. A body of 300 bytes is written as 0, 1,
    // 44.
    ASSERT(bytes <= 0xFFFFFF);
    const bool result = TlsStepForMessage(&m_step, type);
    ASSERTMSG(result, "result");
    const uint8_t header[TLS_HANDSHAKE_HEADER_BYTES] = {static_cast<uint8_t>(type), static_cast<uint8_t>(bytes >> 16),
                                                        static_cast<uint8_t>(bytes >> 8), static_cast<uint8_t>(bytes)};
    // A sent message enters both transcripts, Finished included, because the peer's later Finished
    // covers it too. The record header is not hashed.
    m_localHash.Update(header, sizeof header);
    m_localHash.Update(body, bytes);
    m_peerHash.Update(header, sizeof header);
    m_peerHash.Update(body, bytes);
    const SocketBuffer buffers[2] = {{TLS_HANDSHAKE_HEADER_BYTES, header}, {bytes, body}};
    // Taken after the step and hash work; it keeps the message's records together when another
    // thread is sending.
    CCriticalSectionScope scope(m_sendLock);
    SendRecordsLocked(TLS_CONTENT_HANDSHAKE, 2, buffers);
}

void CTlsSession::SendAlert(const TlsAlert& alert) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(alert.level), static_cast<uint8_t>(alert.description)};
    // The send lock is taken and released inside this call, before the receive lock below.
    // Receiving code takes the send lock while it holds the receive lock, so holding them the
    // other way round here could deadlock.
    SendRecords(TLS_CONTENT_ALERT, bytes, 2);
    if (alert.level == TLS_ALERT_LEVEL_FATAL) {
        // The owner may send an alert from its own thread: the parser
        // belongs to the receiving side.
        CCriticalSectionScope scope(m_receiveLock);
        m_failed.store(true, std::memory_order_release);
        m_recordParser.Stop();
    }
}

// Tells the owner only; nothing goes to the peer unless SendAlert is called. Warnings are reported
// each time and do not stop the session.
void CTlsSession::ReportError(const TlsAlert& alert) {
    CCriticalSectionScope scope(m_receiveLock);
    if (alert.level == TLS_ALERT_LEVEL_FATAL) {
        // One fault is reported; what it caused downstream is not.
        if (m_failed.exchange(true, std::memory_order_acq_rel))
            return;
        m_recordParser.Stop();
    }
    if (m_notify)
        m_notify->OnError(this, alert);
}

// ---- Filter ----

void CTlsSession::Attach(ITolmSocket* socket, ITolmSocketNotify* notify, ISocket* platformSocket) {
    // A session is attached once. It takes a reference on the platform socket, while the other two
    // stay plain pointers.
    ASSERTMSG(!m_tolmSocket && !m_tolmSocketNotify && !m_socket, "!m_tolmSocket && !m_tolmSocketNotify && !m_socket");
    m_tolmSocket = socket;
    m_tolmSocketNotify = notify;
    m_socket = platformSocket;
    if (m_socket)
        m_socket->AddRef();
    // The handshake's time limit runs from here, not from the first message.
    TimerCreate(&m_timeout, static_cast<int32_t>(TLS_HANDSHAKE_TIMEOUT_MS), &m_timer);
}

int32_t CTlsSession::CTimeout::OnTimer() {
    // Only the raw socket is touched here: the session's state belongs to
    // the threads that deliver its bytes.
    if (m_session->m_socket)
        m_session->m_socket->Close();
    return TIMER_NEVER;
}

bool CTlsSession::Send(ISocket* platformSocket, unsigned count, const SocketBuffer* buffers) {
    ASSERTMSG(platformSocket == m_socket, "sock == m_socket");
    CCriticalSectionScope scope(m_sendLock);
    // Checked under the send lock, together with m_complete, so that data is either queued or sent
    // and never overtakes what CompleteHandshake is flushing. True for queued data means kept, not
    // yet written.
    if (m_failed.load(std::memory_order_acquire))
        return false;
    if (m_complete)
        return SendRecordsLocked(TLS_CONTENT_APPLICATION_DATA, count, buffers);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned at = m_pendingData.Count();
        m_pendingData.SetCount(at + buffers[i].length);
        if (buffers[i].length)
            std::memcpy(m_pendingData.Data() + at, buffers[i].data, buffers[i].length);
    }
    return true;
}

bool CTlsSession::Receive(ITolmSocketNotify* notify, ITolmSocket*, uint32_t bytes, const uint8_t* data,
                          uint32_t* used) {
    CCriticalSectionScope scope(m_receiveLock);
    if (notify)
        m_tolmSocketNotify = notify;
    // The parser keeps incomplete records itself, so all bytes count as used even when nothing
    // could be delivered yet.
    m_recordParser.Feed(data, bytes);
    *used = bytes;
    // False once the owner has refused a read, which passes its refusal on to the caller.
    return !m_readRefused;
}

void CTlsSession::Closed(ITolmSocketNotify* notify, ITolmSocket* socket) {
    ASSERTMSG(m_tolmSocket == socket, "m_tolmSocket == socket && m_tolmSocketNotify == notify");
    if (m_timer) {
        m_timer->Delete();
        m_timer->Release();
        // Cleared so that the destructor does not delete and release the timer a second time.
        m_timer = nullptr;
    }
    CCriticalSectionScope scope(m_receiveLock);
    ITlsHandshakeNotify* owner = m_notify;
    // Cleared before the call, so that nothing done inside OnClosed can report to the owner again.
    m_notify = nullptr;
    if (owner)
        owner->OnClosed(this);
    if (notify)
        notify->OnDisconnect(socket);
}

// ---- Incoming ----

void CTlsSession::CRecordNotify::OnRecordError(uint32_t description) {
    // Any fault found by the record layer is fatal.
    m_session->ReportError(TLS_FATAL_ALERT(description));
}

void CTlsSession::CRecordNotify::OnAlert(uint32_t level, uint32_t description) {
    m_session->ReceivedAlert(level, description);
}

void CTlsSession::CRecordNotify::OnChangeCipherSpec() { m_session->ReceivedChangeCipherSpec(); }

void CTlsSession::CRecordNotify::OnHandshakeMessage(uint32_t type, TlsReader* body, const uint8_t* header,
                                                    unsigned headerBytes) {
    m_session->ReceivedHandshake(type, body, header, headerBytes);
}

void CTlsSession::CRecordNotify::OnApplicationData(const uint8_t* data, unsigned bytes) {
    m_session->ReceivedApplicationData(data, bytes);
}

// A warning is only passed on to the owner. A fatal alert also stops the parser and closes the
// socket, but does not go through ReportError, so the owner gets OnPeerAlert and not OnError.
void CTlsSession::ReceivedAlert(uint32_t level, uint32_t description) {
    if (m_notify)
        m_notify->OnPeerAlert(this, level, description);
    if (level == TLS_ALERT_LEVEL_FATAL) {
        m_failed.store(true, std::memory_order_release);
        m_recordParser.Stop();
        if (m_socket)
            m_socket->Close();
    }
}

void CTlsSession::ReceivedChangeCipherSpec() {
    if (!TlsStepForChangeCipherSpec(&m_step)) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_HANDSHAKE_FAILURE));
        return;
    }
    // With keys ready, the very next record is read under them. The parser takes ownership, so the
    // pointer is cleared.
    if (m_pendingReadSecurity) {
        m_recordParser.SetReadSecurity(m_pendingReadSecurity);
        m_pendingReadSecurity = nullptr;
    } else {
        // Without keys the records that follow cannot be decrypted yet, so they are kept until the
        // parser is resumed.
        m_recordParser.Pause();
    }
}

void CTlsSession::ReceivedHandshake(uint32_t type, TlsReader* body, const uint8_t* header, unsigned headerBytes) {
    if (m_failed.load(std::memory_order_acquire))
        return;
    // Taken before anyone reads from body, because reading lowers Remaining. An empty body gives 0
    // and only the header is hashed.
    const unsigned bodyBytes = body->Remaining();
    m_localHash.Update(header, headerBytes);
    m_localHash.Update(header + headerBytes, bodyBytes);
    // The peer's Finished is checked against a hash of the messages before it, so it must stay out
    // of m_peerHash. It does enter m_localHash, because in a resumed handshake the client's
    // Finished comes later and covers it.
    if (type != TLS_HANDSHAKE_FINISHED) {
        m_peerHash.Update(header, headerBytes);
        m_peerHash.Update(header + headerBytes, bodyBytes);
    }
    if (!TlsStepForMessage(&m_step, type)) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_HANDSHAKE_FAILURE));
        return;
    }
    bool handled;
    if (type == TLS_HANDSHAKE_FINISHED) {
        ReceivedFinished(body);
        handled = true;
    } else {
        handled = OnHandshakeMessage(type, body);
    }
    // Each handler sees the message even when it was already handled, until a failure stops the
    // loop. Rewind undoes what earlier readers consumed.
    for (unsigned i = 0; i < m_handlers.Count() && !m_failed.load(std::memory_order_acquire); ++i) {
        body->Rewind();
        if (m_handlers[i].handler->OnHandshakeMessage(this, type, body))
            handled = true;
    }
    // If a fault was already reported, ReportError drops this one.
    if (!handled)
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_UNEXPECTED_MESSAGE));
}

void CTlsSession::ReceivedApplicationData(const uint8_t* data, unsigned bytes) {
    bool complete;
    {
        // m_complete belongs to the send lock, so it is copied out and the lock is released before
        // the owner is called.
        CCriticalSectionScope scope(m_sendLock);
        complete = m_complete;
    }
    if (!complete && !m_recordParser.HasReadSecurity()) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_UNEXPECTED_MESSAGE));
        return;
    }
    if (!m_tolmSocketNotify || m_readRefused)
        return;
    if (!m_unread.Count()) {
        DeliverToOwner(data, bytes);
        return;
    }
    const unsigned at = m_unread.Count();
    m_unread.SetCount(at + bytes);
    std::memcpy(m_unread.Data() + at, data, bytes);
    // Moved out so that DeliverToOwner can store a new remainder in m_unread while held still
    // backs the data being read. If 30 bytes were left and 50 arrive, the owner is given 80.
    TArray<uint8_t> held(std::move(m_unread));
    DeliverToOwner(held.Data(), held.Count());
    CryptWipe(held.Data(), held.Count());
}

// Hands plain text to the socket's owner; what it leaves unread comes again,
// ahead of later bytes, as the socket itself would do it.
bool CTlsSession::DeliverToOwner(const uint8_t* data, unsigned bytes) {
    // Starts at 0, so an owner that does not set it counts as having read nothing and gets all the
    // bytes again.
    uint32_t used = 0;
    if (!m_tolmSocketNotify->OnRead(m_tolmSocket, bytes, data, &used)) {
        m_readRefused = true;
        return false;
    }
    if (used < bytes)
        m_unread.Assign(data + used, bytes - used);
    return true;
}

// ---- Extension events and the end of the handshake ----

void CTlsSession::KeyExchangeDone() {
    // Paused before the owner is told, because the owner may call Continue from inside the
    // notification and Continue requires the pause.
    m_recordParser.Pause();
    if (m_notify)
        m_notify->OnKeyExchangeDone(this);
}

void CTlsSession::Continue() {
    CCriticalSectionScope scope(m_receiveLock);
    if (m_failed.load(std::memory_order_acquire))
        return;
    ASSERTMSG(m_recordParser.IsPaused(), "m_recordParser->IsPaused()");
    ASSERTMSG(!m_extensionEvent, "!m_extensionEvent");
    m_extensionEvent = true;
    m_handlerCursor = 0;
    NextExtensionEvent();
}

// Calls one handler and returns; that handler must call NextExtensionEvent or SkipExtensionEvents
// for the handshake to go on. With two handlers, Continue reaches the first, its call reaches the
// second, and the call after that finishes.
void CTlsSession::NextExtensionEvent() {
    CCriticalSectionScope scope(m_receiveLock);
    ASSERTMSG(m_extensionEvent, "m_extensionEvent");
    if (m_handlerCursor < m_handlers.Count()) {
        // The cursor moves on before the call, since the handler may ask for the next event from
        // inside it.
        ITlsExtensionHandler* handler = m_handlers[m_handlerCursor++].handler;
        handler->OnSessionNegotiated(this, m_cipherSuite, m_compression, m_masterSecret, TLS_MASTER_SECRET_LENGTH);
        return;
    }
    m_extensionEvent = false;
    FinishHandshake();
}

void CTlsSession::SkipExtensionEvents() {
    CCriticalSectionScope scope(m_receiveLock);
    ASSERTMSG(m_extensionEvent, "m_extensionEvent");
    m_extensionEvent = false;
    FinishHandshake();
}

void CTlsSession::FinishHandshake() {
    if (m_failed.load(std::memory_order_acquire))
        return;
    // The cipher change must go first: Finished is the first message sent under the new write
    // keys.
    SendChangeCipherSpec();
    SendFinished();
    // True here in a resumed handshake, where the client's Finished is the last message. In a full
    // one the server's Finished is still to come.
    if (m_step == HANDSHAKE_STEP_COMPLETE)
        CompleteHandshake();
    // Last, because the kept records may hold the server's cipher change and Finished, which need
    // the step these messages set.
    if (m_recordParser.IsPaused())
        m_recordParser.Resume();
}

void CTlsSession::SendChangeCipherSpec() {
    const bool result = TlsStepForChangeCipherSpec(&m_step);
    ASSERTMSG(result, "result");
    const uint8_t one = 1;
    CCriticalSectionScope scope(m_sendLock);
    const SocketBuffer buffer = {1, &one};
    // Goes out under the old protection. The new set is installed under the same lock, so no other
    // thread can send a record between the two.
    SendRecordsLocked(TLS_CONTENT_CHANGE_CIPHER_SPEC, 1, &buffer);
    m_recordWriter.SetWriteSecurity(m_pendingWriteSecurity);
    m_pendingWriteSecurity = nullptr;
}

void CTlsSession::CompleteHandshake() {
    ASSERTMSG(m_step == HANDSHAKE_STEP_COMPLETE, "m_handshakeStep == HANDSHAKE_STEP_COMPLETE");
    if (m_timer)
        m_timer->Set(TIMER_NEVER, false);
    // Both transcripts start empty again, as a new ClientHello may follow a completed handshake.
    m_localHash.Reset();
    m_peerHash.Reset();
    MemDelete(m_handshakeNotify);
    m_handshakeNotify = nullptr;
    ReleaseFactories();
    {
        CCriticalSectionScope scope(m_sendLock);
        // Set under the same lock as the flush, so data queued earlier leaves ahead of any later
        // Send.
        m_complete = true;
        if (m_pendingData.Count()) {
            const SocketBuffer buffer = {m_pendingData.Count(), m_pendingData.Data()};
            SendRecordsLocked(TLS_CONTENT_APPLICATION_DATA, 1, &buffer);
            CryptWipe(m_pendingData.Data(), m_pendingData.Count());
            m_pendingData.Free();
        }
    }
    if (m_notify && m_sessionId.Count())
        m_notify->OnSessionData(this, m_sessionId.Data(), m_sessionId.Count(), m_masterSecret,
                                TLS_MASTER_SECRET_LENGTH, m_resumed);
    // m_notify is tested again because the owner's OnSessionData may have led to Closed, which
    // clears it.
    if (m_notify)
        m_notify->OnHandshakeComplete(this, m_cipherSuite);
}

// The session starts with one reference, which belongs to the caller and is given up with Release.
ITlsSession* TlsClientCreate(ITlsHandshakeNotify* notify, CryptRandomFunc random) {
    return MemNew<CTlsSession>(MemCategoryGetNetworking(), notify, random);
}
