// Portal transactions: one request, its reply or error handed to the
// caller's result object.

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrFormat.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCliInt.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetSocket/StsInetSocket.h"
#include "Services/TokenTable/TokenTable.h"


class CPortalCliTrans;
void PortalCliSendTrans(CInetMsgOut* msg, CPortalCliTrans* trans);

// One request's transaction: lives until the transport lets it go.
class CPortalCliTrans final : public CStsInetReplyAdapter {
public:
    CPortalCliTrans(uint32_t replyKinds, IPortalCliResultNotify* result, PortalCliReplyForm form,
                    PortalCliReplyProc handler, const PortalCliStoreSearch* search)
        : CStsInetReplyAdapter(replyKinds), m_result(result), m_form(form), m_handler(handler) {
        if (search)
            m_search = *search;
        if (m_result)
            m_result->AddRef();
        g_portalCliStats[PORTAL_CLI_STAT_TRANSACTIONS].fetch_add(1, std::memory_order_relaxed);
    }
    ~CPortalCliTrans() {
        if (m_result)
            m_result->Release();
        g_portalCliStats[PORTAL_CLI_STAT_TRANSACTIONS].fetch_sub(1, std::memory_order_relaxed);
    }

    void OnTransMessage(CInetMsg* msg) override {
        g_portalCliStats[PORTAL_CLI_STAT_BYTES_RECEIVED].fetch_add(msg->GetBodyLength(), std::memory_order_relaxed);
        if (!msg->GetBodyLength())
            return OnTransError(PortalCliError(PORTAL_CLI_ERROR_NO_BODY, __LINE__));
        const IXmlNode* body = msg->GetXml();
        if (!body) {
            LogPrintfA(LOG_ERROR, "portal reply: body is no XML document");
            return OnTransError(PortalCliError(STS_INET_ERROR_INVALID_REPLY, __LINE__));
        }
        Deliver(msg, body);
    }

    void OnTransError(const StsError& error) override {
        // Withdrawing what is not there, or publishing what is: no news.
        if (m_form == PORTAL_REPLY_INDEX && (error.code == 3013 || error.code == 3053))
            return;
        if (m_result)
            m_result->OnResult(error);
    }

    void OnRelease() override { MemDelete(this); }

private:
    void Deliver(CInetMsg* msg, const IXmlNode* body) {
        if (!m_result)
            return;
        switch (m_form) {
        case PORTAL_REPLY_HANDLER:
            if (m_handler)
                m_handler(m_result, msg, body);
            else
                m_result->OnResult(PortalCliError(0, 0));
            return;
        case PORTAL_REPLY_BODY:
            m_result->OnReply(msg, body);
            return;
        case PORTAL_REPLY_SESSION: {
            const char* text = XmlChildText(body, "SessionId", nullptr);
            if (!text)
                text = XmlChildText(body, "Session", "");
            Guid id = {};
            GuidFromStr(text, &id);
            m_result->OnReplyGuid(id);
            return;
        }
        case PORTAL_REPLY_TOKEN:
            m_result->OnReplyGuid(PhReadGuidChild(body, "Token"));
            return;
        case PORTAL_REPLY_ALIASES:
            DeliverAliases(body);
            return;
        case PORTAL_REPLY_INDEX:
            m_result->OnResult(PortalCliError(0, 0));
            return;
        case PORTAL_REPLY_LIMITS:
            SearchWithLimits(body);
            return;
        case PORTAL_REPLY_SEARCH:
            m_result->OnReplyStore(msg, body, GuidIsZero(m_search.item) ? int32_t(m_search.category) : -1,
                                   m_limits.Data(), m_limits.Count());
            return;
        case PORTAL_REPLY_PURCHASE:
            m_result->OnReplyStore(msg, body, 0, nullptr, 0);
            return;
        }
    }

    // Every non-empty "Alias" child, cut to 64 characters, each with its
    // zero and one more zero; at most PORTAL_CLI_MAX_ALIASES of them.
    void DeliverAliases(const IXmlNode* body) {
        TArray<char16_t> list;
        unsigned count = 0;
        for (const IXmlNode* alias : XmlChildRange(body, "Alias")) {
            const char* text = alias->Value();
            if (!text || !text[0])
                continue;
            if (count == PORTAL_CLI_MAX_ALIASES) {
                LogPrintfA(LOG_ERROR, "portal: account list holds more than %u aliases; the rest are dropped",
                           PORTAL_CLI_MAX_ALIASES);
                break;
            }
            ++count;
            char16_t wide[PORTAL_CLI_ALIAS_CHARS + 1];
            const unsigned chars = StrConvertUtf8ToWide(wide, text, PORTAL_CLI_ALIAS_CHARS + 1);
            for (unsigned i = 0; i <= chars; ++i)
                list.Add(wide[i]);
        }
        list.Add(0);
        m_result->OnReplyAliases(list.Data());
    }

    // The limits reply leads to the search, whose transaction answers the
    // same result object.
    void SearchWithLimits(const IXmlNode* body) {
        CPortalCliTrans* next = MemNew<CPortalCliTrans>(MemCategoryGetServices(), uint32_t(PORTAL_CLI_REPLY_ONE),
                                                        m_result, PORTAL_REPLY_SEARCH, nullptr, &m_search);
        for (const IXmlNode* limit : XmlChildRange(XmlChild(body, "Limits"), "Limit")) {
            if (next->m_limits.Count() == PORTAL_CLI_MAX_LIMITS) {
                LogPrintfA(LOG_ERROR, "portal: more than %u purchase limits; the rest are dropped",
                           PORTAL_CLI_MAX_LIMITS);
                break;
            }
            PortalCliLimit entry;
            entry.limitId = PhReadGuidChild(limit, "LimitId");
            entry.count = uint32_t(XmlChildLong(limit, "Count", 0));
            entry.globalCount = uint32_t(XmlChildLong(limit, "GlobalCount", 0));
            next->m_limits.Add(entry);
        }
        CInetMsgOut msg;
        if (GuidIsZero(m_search.item))
            PhItemSearchBuildByCategory(&msg, m_search.category);
        else
            PhItemSearchBuildByItem(&msg, m_search.item);
        PortalCliSendTrans(&msg, next);
    }

public:
    IPortalCliResultNotify* m_result;
    PortalCliReplyForm m_form;
    PortalCliReplyProc m_handler;
    PortalCliStoreSearch m_search;
    TArray<PortalCliLimit> m_limits{10};
};

void PortalCliSendTrans(CInetMsgOut* msg, CPortalCliTrans* trans) {
    ASSERTMSG(msg, "msg");
    CCriticalSectionScope scope(g_portalCliSocketLock);
    if (!g_portalCliSocket) {
        // Shut down (or never started): the caller still hears its end.
        trans->OnTransError(PortalCliError(PORTAL_CLI_ERROR_NO_LINK, __LINE__));
        MemDelete(trans);
        return;
    }
    g_portalCliStats[PORTAL_CLI_STAT_BYTES_SENT].fetch_add(msg->TotalBytes(), std::memory_order_relaxed);
    g_portalCliSocket->SendRequest(nullptr, msg, g_portalCliSocket->CreateTrans(trans), PORTAL_CLI_TIMEOUT_MS);
}

void PortalCliHandleReply(CInetMsg* msg, PortalCliReplyForm form, IPortalCliResultNotify* result) {
    CPortalCliTrans* trans =
        MemNew<CPortalCliTrans>(MemCategoryGetServices(), uint32_t(PORTAL_CLI_REPLY_ANY), result, form, nullptr, nullptr);
    // A limits reply leads to a search request; without a socket it ends at once.
    trans->OnTransMessage(msg);
    MemDelete(trans);
}

void PortalCliSendForm(CInetMsgOut* msg, uint32_t replyKinds, IPortalCliResultNotify* result, PortalCliReplyForm form,
                       PortalCliReplyProc handler, const PortalCliStoreSearch* search) {
    PortalCliSendTrans(msg, MemNew<CPortalCliTrans>(MemCategoryGetServices(), replyKinds, result, form, handler,
                                                    search));
}

namespace {

void PortalCliSend(CInetMsgOut* msg, uint32_t replyKinds, IPortalCliResultNotify* result, PortalCliReplyForm form,
                   PortalCliReplyProc handler) {
    PortalCliSendForm(msg, replyKinds, result, form, handler);
}

}  // namespace

bool PortalCliSendMessage(CInetMsgOut* msg) {
    ASSERTMSG(msg, "msg");
    CCriticalSectionScope scope(g_portalCliSocketLock);
    if (!g_portalCliSocket)
        return false;
    g_portalCliStats[PORTAL_CLI_STAT_BYTES_SENT].fetch_add(msg->TotalBytes(), std::memory_order_relaxed);
    return g_portalCliSocket->SendMessage(nullptr, msg);
}

void PortalCliSendTransaction(CInetMsgOut* msg, uint32_t replyKinds, IPortalCliResultNotify* result) {
    PortalCliSend(msg, replyKinds, result, PORTAL_REPLY_HANDLER, nullptr);
}

void PortalCliSendTransactionEx(CInetMsgOut* msg, uint32_t replyKinds, IPortalCliResultNotify* result,
                                PortalCliReplyProc handler) {
    PortalCliSend(msg, replyKinds, result, PORTAL_REPLY_HANDLER, handler);
}

bool PortalCliSendRaw(CInetMsgOut* msg, IStsInetTransNotify* notify, uint32_t timeoutMs, CStsInetSocket* socket) {
    ASSERTMSG(msg, "msg");
    CCriticalSectionScope scope(g_portalCliSocketLock);
    if (!g_portalCliSocket)
        return false;
    g_portalCliStats[PORTAL_CLI_STAT_BYTES_SENT].fetch_add(msg->TotalBytes(), std::memory_order_relaxed);
    g_portalCliSocket->SendRequest(socket, msg, g_portalCliSocket->CreateTrans(notify), timeoutMs);
    return true;
}

void PortalCliGateWriteUserTarget(CInetMsgOut* msg, const char* text, const Guid& id, const char* name,
                                  const char* loginName) {
    char target[PH_REF_BYTES];
    char idText[40];
    PhCommonGuidText(id, idText, sizeof idText);
    if (text && text[0])
        StrPrintf(target, sizeof target, "$%s", text);
    else if (!GuidIsZero(id) && name && name[0])
        StrPrintf(target, sizeof target, "$%s;%s", idText, name);
    else if (!GuidIsZero(id))
        StrPrintf(target, sizeof target, "$%s", idText);
    else if (name && name[0])
        StrPrintf(target, sizeof target, "@%s", name);
    else if (loginName && loginName[0])
        StrPrintf(target, sizeof target, "@login:%s", loginName);
    else
        ASSERTMSG(false, "None of portal id or name specified");
    msg->AddHeaderByLetter('t', target);
}

void PortalCliCreateLinkedSession(IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    msg.SetRequest("CreateLinked", "Session");
    PhCommonBeginRequest(&msg);
    PhCommonEndRequest(&msg);
    PortalCliSend(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_SESSION, nullptr);
}

void PortalCliGetUserInfo(const Guid& userId, const char* userName, IPortalCliResultNotify* result,
                          PortalCliReplyProc handler) {
    CInetMsgOut msg;
    PhAuthSetRequestPath(&msg, PH_AUTH_GET_USER_INFO);
    if (!GuidIsZero(userId) || (userName && userName[0]))
        PortalCliGateWriteUserTarget(&msg, nullptr, userId, userName, nullptr);
    PhCommonBeginRequest(&msg);
    PhCommonEndRequest(&msg);
    PortalCliSend(&msg, PORTAL_CLI_REPLY_ANY, result, handler ? PORTAL_REPLY_HANDLER : PORTAL_REPLY_BODY, handler);
}

void PortalCliListMyVaraAccounts(const char16_t* gameCode, IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhCommonSetRequestPath(&msg, PH_PROTOCOL_ACCOUNT, PhAccountCommandTable(), PH_ACCOUNT_LIST_MY_VARA_ACCOUNTS);
    PhCommonBeginRequest(&msg);
    PhWriteWideTextOpt(&msg, "VaraCode", gameCode);
    PhCommonEndRequest(&msg);
    PortalCliSend(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_ALIASES, nullptr);
}

void PortalCliRequestVaraToken(const char16_t* gameCode, const char16_t* accountAlias,
                               IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhAuthSetRequestPath(&msg, PH_AUTH_REQUEST_VARA_TOKEN);
    PhCommonBeginRequest(&msg);
    PhWriteWideText(&msg, "VaraCode", gameCode ? gameCode : u"");
    PhWriteWideText(&msg, "AccountAlias", accountAlias ? accountAlias : u"");
    PhCommonEndRequest(&msg);
    PortalCliSend(&msg, PORTAL_CLI_REPLY_ONE, result, PORTAL_REPLY_TOKEN, nullptr);
}
