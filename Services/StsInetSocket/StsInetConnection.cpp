// One STS link: the connect message, the receive loop that sorts messages
// into replies, requests and internal messages, and the send path with its
// size limits and fragments.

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
#include "Services/StsLib/StsMain.h"

namespace {

void ConnElement(CInetMsgOut* out, const char* name, uint32_t value) {
    char text[16];
    StrPrintf(text, sizeof text, "%u", value);
    out->Element(name, text);
}

}  // namespace

CStsInetSocket::CStsInetSocket(CStsInetManager* manager, const StsNode& target)
    : CStsSocket(manager, target), m_msg(InetMsgPoolGet()) {
    StsInetTransTableSetup(&m_trans);
    manager->m_sockets.Add(this);
}

CStsInetSocket::~CStsInetSocket() {
    ASSERTMSG(!m_trans.Head(), "!m_transActive.Head()");
    InetMsgPoolPut(m_msg);
}

bool CStsInetSocket::HasTransactions() {
    CCriticalSectionScope scope(GetInetManager()->m_lock);
    return m_trans.Head() != nullptr;
}

void CStsInetSocket::GetConnectInfo(StsConnectRecord* out) {
    CCriticalSectionScope scope(GetInetManager()->m_lock);
    if (m_haveRecord) {
        *out = m_record;
        return;
    }
    const StsNode& target = GetTarget();
    *out = StsConnectRecord();
    out->connType = GetInetManager()->GetParams().connType;
    out->remoteAddress = target.address;
    out->productType = target.number[0];
    out->appIndex = target.number[1];
    out->deployment = target.number[2];
    out->epoch = target.number[3];
}

// ---- Link events ----

void CStsInetSocket::BuildConnect(TArray<uint8_t>* out) {
    const StsInetManagerParams& params = GetInetManager()->GetParams();
    const StsNode& target = GetTarget();
    CInetMsgOut msg;
    msg.SetRequest(StsInetInternalName(STS_INET_MSG_CONNECT), "Sts");
    msg.BeginElement("Connect");
    ConnElement(&msg, "ConnType", params.connType);
    if (target.number[0])
        ConnElement(&msg, "ConnProductType", target.number[0]);
    if (target.number[1])
        ConnElement(&msg, "ConnAppIndex", target.number[1]);
    if (target.number[2])
        ConnElement(&msg, "ConnDeployment", target.number[2] & 0xFFFFFF);
    if (target.number[3])
        ConnElement(&msg, "ConnEpoch", target.number[3]);
    char address[ADDRESS_TEXT_CHARS];
    StsInetLocalAddressText(address, sizeof address);
    msg.Element("Address", address);
    ConnElement(&msg, "ProductType", params.productType);
    if (params.productName[0])
        msg.Element("ProductName", params.productName);
    ConnElement(&msg, "AppIndex", params.appIndex);
    if (params.deployment)
        ConnElement(&msg, "Deployment", params.deployment);
    ConnElement(&msg, "Epoch", params.epoch);
    int32_t program = params.program;
    if (!program || program == STS_PORT_PROGRAM_ID)
        program = static_cast<int32_t>(STS_INET_PROGRAM_THIS);
    else if (program == STS_PORT_PROGRAM_HASH)
        program = static_cast<int32_t>(StsProgramHashId());
    ConnElement(&msg, "Program", static_cast<uint32_t>(program));
    ConnElement(&msg, "Build", params.build);
    ConnElement(&msg, "Process", StsAppGetProcessId());
    if (params.notifyFlags)
        ConnElement(&msg, "NotifyFlags", params.notifyFlags);
    if (params.versionFlags)
        ConnElement(&msg, "VersionFlags", params.versionFlags);
    msg.EndElement();
    msg.PutChar('\n');
    msg.EndHead();
    const bool prefix = (params.optionFlags & STS_MGR_FLAG_CONNTYPE_PREFIX) != 0;
    out->SetCount(msg.TotalBytes() + (prefix ? 1 : 0));
    if (prefix)
        (*out)[0] = static_cast<uint8_t>(params.connType & 0xFF);
    msg.CopyBytes(out->Data() + (prefix ? 1 : 0), msg.TotalBytes());
}

void CStsInetSocket::ConnectNeeded() {
    if (!GetInetManager()->GetParams().connType) {
        Continue(0, nullptr);
        return;
    }
    TArray<uint8_t> bytes;
    BuildConnect(&bytes);
    Continue(bytes.Count(), bytes.Data());
}

void CStsInetSocket::ConnectFailed() { GetInetManager()->GetParams().notify->OnConnectFailed(this); }

bool CStsInetSocket::LinkUp() {
    {
        CCriticalSectionScope scope(GetInetManager()->m_lock);
        m_ready = true;
    }
    GetInetManager()->GetParams().notify->OnLinkUp(this);
    GetInetManager()->OnSocketReady(this);
    return true;
}

void CStsInetSocket::LinkClosed() {
    CStsInetManager* manager = GetInetManager();
    m_msg->Reset();
    {
        CCriticalSectionScope scope(manager->m_lock);
        m_ready = false;
    }
    manager->OnSocketClosing(this);
    manager->OnSocketReady(this);
    manager->DropPartials(this);
    manager->GetParams().notify->OnLinkClosing(this);
}

void CStsInetSocket::LinkGone() {
    CStsInetManager* manager = GetInetManager();
    manager->DropPartials(this);
    CCriticalSectionScope scope(manager->m_lock);
    for (unsigned i = 0; i < manager->m_sockets.Count(); ++i) {
        if (manager->m_sockets[i] == this) {
            manager->m_sockets.RemoveAt(i);
            break;
        }
    }
}

void CStsInetSocket::DisconnectGracefully() {
    SendInternal(STS_INET_MSG_DISCONNECT);
    {
        CCriticalSectionScope scope(GetInetManager()->m_lock);
        m_ready = false;
    }
    GetInetManager()->OnSocketReady(this);
    Close();
}

// ---- Receiving ----

bool CStsInetSocket::ReadData(uint32_t bytes, const uint8_t* data, uint32_t* consumed) {
    uint32_t at = 0;
    m_stopRead = false;
    while (at < bytes) {
        bool complete = false;
        uint32_t used = 0;
        if (!m_msg->ParseStream(&complete, &used, data + at, bytes - at)) {
            LogPrintfA(LOG_ERROR, "%s", m_msg->GetError());
            m_msg->Reset();
            *consumed = at;
            return false;
        }
        ASSERTMSG(used, "used");
        at += used;
        if (!complete)
            continue;
        if (m_accepted && !m_haveRecord) {
            if (!AcceptFirst(m_msg)) {
                m_msg->Reset();
                *consumed = at;
                return false;
            }
        } else {
            Dispatch(m_msg);
        }
        m_msg->Reset();
        if (m_stopRead)
            break;
    }
    *consumed = at;
    return true;
}

bool CStsInetSocket::AcceptFirst(CInetMsg* msg) {
    StsConnectRecord record;
    if (!StsInetParseConnect(msg, &record)) {
        LogPrintfA(LOG_ERROR, "StsInetSocket: %s, invalid connect message", GetInetManager()->GetName());
        return false;
    }
    return AcceptRecord(msg, record);
}

bool CStsInetSocket::AcceptRecord(CInetMsg* msg, const StsConnectRecord& record) {
    CStsInetManager* manager = GetInetManager();
    const StsInetManagerParams& params = manager->GetParams();
    int32_t peerProgram = params.peerProgram;
    if (peerProgram == STS_PORT_PROGRAM_ID)
        peerProgram = static_cast<int32_t>(STS_INET_PROGRAM_THIS);
    else if (peerProgram == STS_PORT_PROGRAM_HASH)
        peerProgram = static_cast<int32_t>(StsProgramHashId());
    if ((params.connType && record.connType != params.connType) ||
        (params.peerBuild && record.build != params.peerBuild) || (peerProgram && record.program != peerProgram)) {
        LogPrintfA(LOG_ERROR, "StsInetSocket: %s, connect refused {type %u, build %u, program %d}", manager->GetName(),
                   record.connType, record.build, record.program);
        return false;
    }
    const bool webPeer = record.connType == STS_INET_CONNTYPE_HTTP || record.connType == STS_INET_CONNTYPE_WEBSOCKET;
    {
        CCriticalSectionScope scope(manager->m_lock);
        m_record = record;
        m_haveRecord = true;
        m_httpClient = webPeer || (record.notifyFlags & STS_INET_NOTIFY_HTTP_CLIENT);
    }
    if (!params.notify->OnAccept(this, record))
        return false;
    LinkUp();
    // An HTTP peer's first request is its first message too; an STS peer's
    // connect request has been answered by taking the link.
    if (msg->IsHttp())
        Dispatch(msg);
    return true;
}

void CStsInetSocket::Dispatch(CInetMsg* msg) {
    const bool reply = msg->HasReplyMark() || (!msg->GetMethod() && GetInetManager()->GetParams().connType);
    if (reply)
        DispatchReply(msg);
    else if (StrCmp(msg->GetService(), "Sts") || msg->IsHttp())
        DispatchRequest(msg);
    else
        DispatchInternal(msg);
}

void CStsInetSocket::DispatchReply(CInetMsg* msg) {
    CStsInetManager* manager = GetInetManager();
    const StsInetManagerParams& params = manager->GetParams();
    if (msg->GetMethod())
        StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, __LINE__, "StsInetSocket: request with reply code");
    if (!msg->HasReplyMark())
        StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, __LINE__, "StsInetSocket: reply without transaction code");
    // "To" names where the reply was meant to go: this manager (its route
    // name), or the address a request sent on in another's name gave as its
    // "Reply-To". Only the latter is part of the transaction's key: the
    // manager's own requests are keyed without an address.
    const InetHeaderEntry* to = msg->FindHeader(INET_TO);
    const InetHeaderValue* toValue = to ? to->first : nullptr;
    const char* toAddress = toValue ? msg->GetParam(toValue, nullptr) : nullptr;
    const bool toHere = toAddress && !StrCmp(toAddress, manager->GetRouteName());
    const char16_t* name = manager->GetName();
    if (toHere && (params.optionFlags & STS_MGR_FLAG_ACCEPT_ADDRESSED_REPLIES)) {
        StsInetObserveBefore(msg, name, nullptr, nullptr);
        params.notify->OnMessage(this, msg);
        StsInetObserveAfter(msg, name);
        return;
    }
    const char* protocol = msg->GetMethod() ? msg->GetService() : toValue ? msg->GetParam(toValue, "protocol") : nullptr;
    StsInetTransKey key;
    key.id = msg->GetTxnId();
    key.second = 0;
    key.protocol = protocol && protocol[0] ? protocol : "Sts";
    key.replyTo = toAddress && !toHere ? toAddress : "";
    StsInetTrans* txn;
    {
        CCriticalSectionScope scope(manager->m_lock);
        txn = manager->FindTrans(this, key);
        if (txn && txn->busy)
            txn = nullptr;
        if (txn) {
            // Out of its queue while the reply is handed over: the timer
            // leaves it alone meanwhile.
            txn->busy = true;
            manager->Unschedule(txn);
        }
    }
    if (txn) {
        StsInetObserveBefore(msg, name, txn->routeInfo, txn->txnInfo);
        CInetMsg* handed = msg;
        manager->Receive(txn, &handed);
        if (!handed) {
            m_msg = InetMsgPoolGet();
        } else {
            StsInetObserveAfter(msg, name);
        }
    } else if (params.optionFlags & STS_MGR_FLAG_ACCEPT_UNMATCHED_REPLIES) {
        StsInetObserveBefore(msg, name, nullptr, nullptr);
        params.notify->OnMessage(this, msg);
        StsInetObserveAfter(msg, name);
    } else {
        params.notify->OnActivity();
    }
}

void CStsInetSocket::DispatchRequest(CInetMsg* msg) {
    CStsInetManager* manager = GetInetManager();
    uint64_t grown = 0;
    StsInetPartial* whole = nullptr;
    StsInetOffer offer;
    {
        CCriticalSectionScope scope(manager->m_lock);
        const uint64_t room =
            manager->m_partialBytes < manager->m_maxPartial ? manager->m_maxPartial - manager->m_partialBytes : 0;
        offer = StsInetFragmentOffer(msg, this, &manager->m_partials, room, &grown, &whole, manager->GetName());
        manager->m_partialBytes += grown;
        if (whole)
            manager->m_partialBytes -= StsInetPartialBytes(whole);
        if (offer == STS_INET_OFFER_STORED)
            manager->RearmTimer(STS_INET_PARTIAL_MS);
    }
    if (offer == STS_INET_OFFER_REFUSED || offer == STS_INET_OFFER_STORED)
        return;
    // Replies find their way back by the route; the request carries its id.
    if (const uint32_t routeId = manager->MakeRoute(msg)) {
        msg->SetTxnId(routeId);
    } else if (m_httpClient) {
        // An HTTP client's requests carry no id: each gets one to be
        // answered by.
        CCriticalSectionScope scope(manager->m_lock);
        do {
            ++m_nextId;
        } while (!m_nextId);
        msg->SetTxnId(m_nextId);
    }
    if (whole) {
        msg->RemoveHeaderByLetter('n');
        if (!msg->GetTxnId())
            msg->RemoveHeaderByLetter('q');
        msg->SetBody(whole->body.Data(), whole->body.Count());
        StsInetPartialFree(whole);
    }
    const char16_t* name = manager->GetName();
    StsInetObserveBefore(msg, name, nullptr, nullptr);
    if (StsInetObserveCheck(msg, name))
        manager->GetParams().notify->OnMessage(this, msg);
    StsInetObserveAfter(msg, name);
}

void CStsInetSocket::DispatchInternal(CInetMsg* msg) {
    IStsInetNotify* notify = GetInetManager()->GetParams().notify;
    notify->OnActivity();
    switch (StsInetInternalNumber(msg->GetCommand())) {
        case STS_INET_MSG_PING:
            break;
        case STS_INET_MSG_DISCONNECT:
            // A disconnect asked in a transaction is answered first.
            if (const uint32_t txnId = msg->GetTxnId())
                SendReply(txnId, 0, StsError(0), nullptr);
            m_stopRead = true;
            Disconnect();
            break;
        case STS_INET_MSG_STOPPING: {
            CStsInetManager* manager = GetInetManager();
            const uint32_t routeId = manager->MakeRoute(msg);
            notify->OnPeerStopping(this, routeId ? routeId : msg->GetTxnId());
            if (routeId) {
                CCriticalSectionScope scope(manager->m_lock);
                if (StsInetRoute* route = manager->TakeRouteLocked(routeId))
                    MemDelete(route);
            }
            break;
        }
        default:
            StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, __LINE__,
                               "StsInetSocket: unknown internal message, '%s/%s'", msg->GetService(),
                               msg->GetCommand());
            break;
    }
}

// ---- Sending ----

bool CStsInetSocket::SendInternal(uint32_t number) {
    CInetMsgOut out;
    out.SetRequest(StsInetInternalName(number), "Sts");
    out.EndHead();
    return SendPrepared(&out);
}

bool CStsInetSocket::SendReply(uint32_t txnId, uint32_t sequence, const StsError& error, CInetMsgOut* msg) {
    CInetMsgOut failure;
    if (msg) {
        ASSERTMSG(!msg->IsRequest(), "!msg->IsRequest()");
        if (!(msg->GetFlags() & INET_OUT_FLAG_STARTLINE))
            msg->StartReply(200);
        msg->SetTxnReply(txnId, error.code != STS_INET_RESULT_MORE, sequence, 0);
        return SendPrepared(msg);
    }
    failure.StartReply(400, error.code ? "Error" : "Success");
    failure.SetTxnReply(txnId, true, sequence, 0);
    StsErrorWriteXml(&failure, error, true);
    failure.PutChar('\n');
    return SendPrepared(&failure);
}

bool CStsInetSocket::SendPrepared(CInetMsgOut* msg) {
    if (m_httpClient && !msg->IsHttp()) {
        LogPrintfA(LOG_ERROR, "%u (%u:%u:%u): StsInetSocket: non-http message to http client", STS_INET_ERROR_TOO_LARGE,
                   0u, STS_INET_MODULE, static_cast<uint32_t>(__LINE__));
        return false;
    }
    if (!(msg->GetFlags() & INET_OUT_FLAG_HEADER_END))
        msg->EndHead();
    const uint32_t head = msg->HeaderBytes();
    const uint32_t body = msg->BodyBytes();
    if (const uint32_t sizeClass = StsInetSizeClass(head, body)) {
        char line[200];
        const uint32_t copied = msg->CopyBytes(line, sizeof line - 1);
        TArray<char> printable;
        InetMsgPrintable(&printable, line, copied, sizeof line - 1);
        LogPrintfA(LOG_ERROR, "%u (%u:%u:%u): StsInetSocket: %s, %s {%u head + %u body}, %s",
                   STS_INET_ERROR_TOO_LARGE, 0u, STS_INET_MODULE, static_cast<uint32_t>(__LINE__),
                   GetInetManager()->GetName(),
                   sizeClass & 2 ? "dropped overly large message" : "large message warning", head, body,
                   printable.Data());
        if (sizeClass & 2)
            return false;
    }
    if (body > STS_INET_FRAGMENT_BYTES && !msg->IsHttp())
        return SendFragments(msg);
    StsInetObserveWritten(msg, GetInetManager()->GetParams().optionFlags);
    TArray<SocketBuffer> buffers;
    msg->GetBuffers(&buffers);
    return Send(buffers.Count(), buffers.Data());
}

bool CStsInetSocket::SendFragments(CInetMsgOut* msg) {
    CStsInetManager* manager = GetInetManager();
    const StsInetManagerParams& params = manager->GetParams();
    // Without a transaction header every piece names the whole by a
    // sequence number of its own.
    char sequence[16] = {};
    if (!msg->HasHeader('s')) {
        CCriticalSectionScope scope(manager->m_lock);
        uint32_t* counter = (params.optionFlags & STS_MGR_FLAG_MANAGER_TRANS) ? &manager->m_nextId : &m_nextId;
        do {
            ++*counter;
        } while (!*counter);
        StrPrintf(sequence, sizeof sequence, "%u", *counter);
    }
    const uint32_t total = msg->BodyBytes();
    TArray<uint8_t> piece;
    piece.SetCount(STS_INET_FRAGMENT_BYTES);
    TArray<SocketBuffer> buffers;
    for (uint32_t offset = 0; offset < total;) {
        uint32_t count = total - offset < STS_INET_FRAGMENT_BYTES ? total - offset : STS_INET_FRAGMENT_BYTES;
        msg->CopyBody(piece.Data(), offset, count);
        // A cut inside a UTF-8 sequence moves back to its start.
        if (offset + count < total && count > 6 && (piece[count - 1] & 0x80)) {
            if (piece[count - 1] >= 0xC0)
                count -= 1;
            else if (piece[count - 2] >= 0xC0)
                count -= 2;
        }
        CInetMsgOut fragment;
        fragment.CopyFrom(*msg);
        if (sequence[0])
            fragment.AddHeaderByLetter('q', sequence);
        if ((params.optionFlags & STS_MGR_FLAG_ENABLE_TRANS_ROUTING) && !fragment.HasHeader('p'))
            fragment.AddHeaderByLetter('p', manager->GetRouteName());
        fragment.SetContentRange(offset, offset + count - 1, total);
        fragment.Write(reinterpret_cast<const char*>(piece.Data()), count);
        fragment.EndHead();
        StsInetObserveWritten(&fragment, params.optionFlags);
        buffers.Clear();
        fragment.GetBuffers(&buffers);
        if (!Send(buffers.Count(), buffers.Data()))
            return false;
        offset += count;
    }
    return true;
}
