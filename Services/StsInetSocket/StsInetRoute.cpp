// STS routes: the way back for the replies to a peer's request, and the
// forwarding of requests in its name.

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

namespace {

// A request without a time-out of its own keeps its route this long.
constexpr uint32_t ROUTE_DEFAULT_MS = 30000;

// Null text becomes an empty string, so the array holds at least its terminator and callers can
// test Data()[0] without checking for null.
void RouteCopyText(TArray<char>* out, const char* text) {
    const unsigned length = text ? StrLen(text) : 0;
    out->SetCount(length + 1);
    if (length)
        std::memcpy(out->Data(), text, length);
    (*out)[length] = 0;
}

}  // namespace

unsigned CStsInetManager::GetRouteCount() {
    CCriticalSectionScope scope(m_lock);
    unsigned count = 0;
    for (StsInetRoute* route = m_routes.Head(); route; route = m_routes.Next(route))
        ++count;
    return count;
}

// The route keeps its own copies of the reply address and protocol, so it does not depend on the
// message afterwards. A result of 0 can't be mistaken for a route, because no route is given that
// id.
uint32_t CStsInetManager::MakeRoute(CInetMsg* msg) {
    if (!(m_params.optionFlags & STS_MGR_FLAG_ENABLE_TRANS_ROUTING) || !msg->GetTxnId())
        return 0;
    auto* route = MemNew<StsInetRoute>(MemCategoryGetNetworking());
    route->txnId = msg->GetTxnId();
    const InetHeaderEntry* replyTo = msg->FindHeader(INET_REPLY_TO);
    const InetHeaderValue* value = replyTo ? replyTo->first : nullptr;
    RouteCopyText(&route->replyTo, value ? msg->GetParam(value, nullptr) : nullptr);
    RouteCopyText(&route->protocol, value ? msg->GetParam(value, "protocol") : nullptr);
    const uint32_t lifetime = msg->GetTxnTimeout() ? msg->GetTxnTimeout() : ROUTE_DEFAULT_MS;
    CCriticalSectionScope scope(m_lock);
    // Once the manager has stopped, a new route still gets a valid id but expires after 1 ms
    // instead of its full lifetime.
    route->expiry = TimeGetMs() + (m_stopped ? 1 : lifetime);
    // The counter skips 0 and ids still in use after it wraps. From 0xFFFFFFFF, with route 1 still
    // live, it passes 0 and 1 and settles on 2.
    do {
        ++m_nextRouteId;
    } while (!m_nextRouteId || m_routes.Find(m_nextRouteId));
    route->id = m_nextRouteId;
    PutRouteLocked(route);
    return route->id;
}

// Under the lock: out of the table and its expiry queue, or null.
StsInetRoute* CStsInetManager::TakeRouteLocked(uint32_t routeId) {
    // The caller becomes the sole holder of the route and must either put it back with
    // PutRouteLocked or delete it.
    StsInetRoute* route = routeId ? m_routes.Find(routeId) : nullptr;
    if (route) {
        m_routes.Remove(route);
        m_routeExpiry.Remove(route);
    }
    return route;
}

// Under the lock: into the table and its expiry queue.
void CStsInetManager::PutRouteLocked(StsInetRoute* route) {
    m_routes.Add(route);
    m_routeExpiry.Push(route, route->expiry);
    // An expiry of 1000 at time 1200 gives -200, which becomes 0, so an overdue route asks for the
    // timer without delay.
    const int32_t left = static_cast<int32_t>(route->expiry - TimeGetMs());
    RearmTimer(left > 0 ? static_cast<uint32_t>(left) : 0);
}

void CStsInetManager::RefreshRoute(uint32_t routeId, uint32_t ms) {
    CCriticalSectionScope scope(m_lock);
    if (StsInetRoute* route = TakeRouteLocked(routeId)) {
        // The expiry is the priority the route was pushed with, so it changes only while the route
        // is out of the queue.
        route->expiry = TimeGetMs() + ms;
        PutRouteLocked(route);
    }
}

bool CStsInetManager::SendErrorReply(uint32_t routeId, const StsError& error) {
    StsInetReportError(nullptr, error.code, error.line, "%s", error.text ? error.text : "(null)");
    return SendReply(routeId, error, nullptr);
}

// The route is taken out of the table for the whole call, so the reply can be built without the
// lock while neither the expiry queue nor another caller can reach it. A concurrent reply to the
// same id finds nothing and returns false.
bool CStsInetManager::SendReply(uint32_t routeId, const StsError& error, CInetMsgOut* msg) {
    ASSERTMSG(m_params.optionFlags & STS_MGR_FLAG_ENABLE_TRANS_ROUTING,
              "mgr->OptionFlags() & STS_MGR_FLAG_ENABLE_TRANS_ROUTING");
    StsInetRoute* route;
    {
        CCriticalSectionScope scope(m_lock);
        route = TakeRouteLocked(routeId);
    }
    if (!route)
        return false;
    const bool final = error.code != STS_INET_RESULT_MORE;
    ASSERTMSG(final || (msg && msg->BodyBytes()), "msg->Bytes()");
    // A lone final reply gets 0. Two partial replies followed by a final one get 1, 2 and 3.
    const uint32_t sequence = !final || route->replies ? ++route->replies : 0;
    CInetMsgOut failure;
    CInetMsgOut* out = msg;
    // A final error code wins over a supplied message: the caller's writer is left unused and a
    // local 400 reply goes out instead.
    if (!msg || (final && error.code)) {
        out = &failure;
        failure.StartReply(400, error.code ? "Error" : "Success");
    } else {
        ASSERTMSG(!msg->IsRequest(), "!msg->IsRequest()");
        if (!(msg->GetFlags() & INET_OUT_FLAG_STARTLINE))
            msg->StartReply(200);
    }
    // The peer knows its own transaction id, not the route id the application was given.
    out->SetTxnReply(route->txnId, final, sequence, 0);
    if (route->replyTo.Data()[0]) {
        ASSERTMSG(!out->HasHeader(INET_TO), "!msg->HasHeader(INET_TO)");
        out->StartHeaderByLetter('t');
        out->AddValue(route->replyTo.Data());
        if (route->protocol.Data()[0])
            out->AddParam("protocol", route->protocol.Data());
        out->EndHeader();
    }
    if (out == &failure) {
        // The error body is written last because the transaction and address headers have to
        // precede it.
        StsErrorWriteXml(&failure, error, true);
        failure.PutChar('\n');
    }
    CStsInetSocket* chosen;
    bool sent = true;
    {
        CCriticalSectionScope scope(m_lock);
        // The reply may leave on a different link from the one the request came in on. The
        // reference taken under the lock keeps the chosen socket alive through SendPrepared, which
        // runs after the lock is released.
        chosen = PickLocked(nullptr);
        ASSERTMSG(chosen || (m_params.optionFlags & STS_MGR_FLAG_QUEUE_TRANSACTIONS),
                  "socket || (OptionFlags() & STS_MGR_FLAG_QUEUE_TRANSACTIONS)");
        if (chosen)
            chosen->AddRef();
        else if (m_queueing && !m_stopped)
            QueueLocked(out, nullptr, 0);
        else
            sent = false;
    }
    if (chosen) {
        sent = chosen->SendPrepared(out);
        chosen->Release();
    }
    // Until the final reply the route stays, its expiry unchanged.
    if (final) {
        // A final reply uses up the route even when sending failed, so it can't be retried under
        // the same id.
        MemDelete(route);
    } else {
        CCriticalSectionScope scope(m_lock);
        PutRouteLocked(route);
    }
    return sent;
}

// Once found, the route is consumed on success and on expiry alike, so a request can be forwarded
// once and no reply can be sent through the route afterwards.
bool CStsInetManager::ForwardThroughRoute(CInetMsgOut* msg, uint32_t routeId) {
    ASSERTMSG(m_params.optionFlags & STS_MGR_FLAG_ENABLE_TRANS_ROUTING,
              "mgr->OptionFlags() & STS_MGR_FLAG_ENABLE_TRANS_ROUTING");
    StsInetRoute* route;
    uint32_t timeout = 0;
    {
        CCriticalSectionScope scope(m_lock);
        route = TakeRouteLocked(routeId);
        if (!route)
            return false;
        const int32_t left = static_cast<int32_t>(route->expiry - TimeGetMs());
        // With expiry 5000, a call at 4200 passes on 800 ms. At 5000 nothing is left and the
        // forward fails, unless time-outs are disabled; then timeout stays 0 and the request goes
        // on without a limit.
        if (left >= 1) {
            timeout = static_cast<uint32_t>(left);
        } else if (!(GetOptionFlags() & STS_MGR_OPTION_DISABLE_TRANS_TIMEOUT)) {
            MemDelete(route);
            return false;
        }
    }
    msg->SetTxn(route->txnId, timeout);
    // A reply address the writer already carries is kept, and the route's address is not added.
    if (route->replyTo.Data()[0] && !msg->HasHeader(INET_REPLY_TO)) {
        msg->StartHeaderByLetter('p');
        msg->AddValue(route->replyTo.Data());
        if (route->protocol.Data()[0])
            msg->AddParam("protocol", route->protocol.Data());
        msg->EndHeader();
    }
    MemDelete(route);
    if (!(msg->GetFlags() & INET_OUT_FLAG_HEADER_END))
        msg->EndHead();
    return true;
}
