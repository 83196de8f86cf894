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
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetSocket/StsInetSocket.h"
#include "Services/TokenTable/TokenTable.h"


namespace {

// What a transaction does with a reply body.
enum PortalCliReplyForm : uint32_t {
    REPLY_HANDLER,  // the handler, or a success record without one
    REPLY_BODY,     // OnReply(msg, body)
    REPLY_SESSION,  // OnReplyGuid("SessionId", else "Session")
    REPLY_TOKEN,    // OnReplyGuid("Token")
    REPLY_ALIASES,  // OnReplyAliases
};

class CPortalCliTrans final : public CStsInetReplyAdapter {
public:
    CPortalCliTrans(uint32_t replyKinds, IPortalCliResultNotify* result, PortalCliReplyForm form,
                    PortalCliReplyProc handler)
        : CStsInetReplyAdapter(replyKinds), m_result(result), m_form(form), m_handler(handler) {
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
        if (m_result)
            m_result->OnResult(error);
    }

    void OnRelease() override { MemDelete(this); }

private:
    void Deliver(CInetMsg* msg, const IXmlNode* body) {
        if (!m_result)
            return;
        switch (m_form) {
        case REPLY_HANDLER:
            if (m_handler)
                m_handler(m_result, msg, body);
            else
                m_result->OnResult(PortalCliError(0, 0));
            return;
        case REPLY_BODY:
            m_result->OnReply(msg, body);
            return;
        case REPLY_SESSION: {
            const char* text = XmlChildText(body, "SessionId", nullptr);
            if (!text)
                text = XmlChildText(body, "Session", "");
            Guid id = {};
            GuidFromStr(text, &id);
            m_result->OnReplyGuid(id);
            return;
        }
        case REPLY_TOKEN:
            m_result->OnReplyGuid(PhReadGuidChild(body, "Token"));
            return;
        case REPLY_ALIASES:
            DeliverAliases(body);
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

    IPortalCliResultNotify* m_result;
    PortalCliReplyForm m_form;
    PortalCliReplyProc m_handler;
};

void PortalCliSend(CInetMsgOut* msg, uint32_t replyKinds, IPortalCliResultNotify* result, PortalCliReplyForm form,
                   PortalCliReplyProc handler) {
    ASSERTMSG(msg, "msg");
    CCriticalSectionScope scope(g_portalCliSocketLock);
    if (!g_portalCliSocket) {
        // Shut down (or never started): the caller still hears its end.
        if (result)
            result->OnResult(PortalCliError(PORTAL_CLI_ERROR_NO_LINK, __LINE__));
        return;
    }
    CPortalCliTrans* trans = MemNew<CPortalCliTrans>(MemCategoryGetServices(), replyKinds, result, form, handler);
    g_portalCliStats[PORTAL_CLI_STAT_BYTES_SENT].fetch_add(msg->TotalBytes(), std::memory_order_relaxed);
    g_portalCliSocket->SendRequest(nullptr, msg, g_portalCliSocket->CreateTrans(trans), PORTAL_CLI_TIMEOUT_MS);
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
    PortalCliSend(msg, replyKinds, result, REPLY_HANDLER, nullptr);
}

void PortalCliSendTransactionEx(CInetMsgOut* msg, uint32_t replyKinds, IPortalCliResultNotify* result,
                                PortalCliReplyProc handler) {
    PortalCliSend(msg, replyKinds, result, REPLY_HANDLER, handler);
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
    else if (!PhGuidIsZero(id) && name && name[0])
        StrPrintf(target, sizeof target, "$%s;%s", idText, name);
    else if (!PhGuidIsZero(id))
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
    PortalCliSend(&msg, PORTAL_CLI_REPLY_ONE, result, REPLY_SESSION, nullptr);
}

void PortalCliGetUserInfo(const Guid& userId, const char* userName, IPortalCliResultNotify* result,
                          PortalCliReplyProc handler) {
    CInetMsgOut msg;
    PhAuthSetRequestPath(&msg, PH_AUTH_GET_USER_INFO);
    if (!PhGuidIsZero(userId) || (userName && userName[0]))
        PortalCliGateWriteUserTarget(&msg, nullptr, userId, userName, nullptr);
    PhCommonBeginRequest(&msg);
    PhCommonEndRequest(&msg);
    PortalCliSend(&msg, PORTAL_CLI_REPLY_ANY, result, handler ? REPLY_HANDLER : REPLY_BODY, handler);
}

void PortalCliListMyVaraAccounts(const char16_t* gameCode, IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhCommonSetRequestPath(&msg, PH_PROTOCOL_ACCOUNT, PhAccountCommandTable(), PH_ACCOUNT_LIST_MY_VARA_ACCOUNTS);
    PhCommonBeginRequest(&msg);
    PhWriteWideTextOpt(&msg, "VaraCode", gameCode);
    PhCommonEndRequest(&msg);
    PortalCliSend(&msg, PORTAL_CLI_REPLY_ONE, result, REPLY_ALIASES, nullptr);
}

void PortalCliRequestVaraToken(const char16_t* gameCode, const char16_t* accountAlias,
                               IPortalCliResultNotify* result) {
    CInetMsgOut msg;
    PhAuthSetRequestPath(&msg, PH_AUTH_REQUEST_VARA_TOKEN);
    PhCommonBeginRequest(&msg);
    PhWriteWideText(&msg, "VaraCode", gameCode ? gameCode : u"");
    PhWriteWideText(&msg, "AccountAlias", accountAlias ? accountAlias : u"");
    PhCommonEndRequest(&msg);
    PortalCliSend(&msg, PORTAL_CLI_REPLY_ONE, result, REPLY_TOKEN, nullptr);
}
