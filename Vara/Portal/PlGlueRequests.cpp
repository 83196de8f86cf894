// The glue's account side: the account, store and listing requests of the
// portal client context, the portal logout and the linked session. Each
// request's result object posts the answer with the request's tag.

#include "Vara/Portal/PlGlueRequests.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalCli/PortalCliAuth.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlGlue.h"

namespace {

constexpr uint16_t GLUE_PRODUCT = 11;
constexpr uint16_t GLUE_MODULE = 4;
uint16_t AccountClamp16(uint32_t value) { return value > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(value); }

NetErrorInfo AccountErrorOf(const StsError& error) {
    return {AccountClamp16(error.code), GLUE_PRODUCT, GLUE_MODULE, AccountClamp16(error.line)};
}

// A packed record goes to the client context as a portal event; the login
// information and store items carry no first argument.
void AccountPostRecord(uint32_t kind, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(nullptr, 0, bytes, count, &payload);
    PlGluePost(kind, payload.Data(), payload.Count());
}

// The store's purchase limits as the item pricing takes them (at most what a
// limits reply can hold).
unsigned AccountCopyLimits(const PortalCliLimit* limits, unsigned count, TArray<PhAccountLimit>* out) {
    if (!limits)
        count = 0;
    if (count > PORTAL_CLI_MAX_LIMITS)
        count = PORTAL_CLI_MAX_LIMITS;
    out->SetCount(count);
    for (unsigned i = 0; i < count; ++i)
        (*out)[i] = {limits[i].limitId, limits[i].count, limits[i].globalCount};
    return count;
}

// The password age of the account's own user record.
void AccountPostPasswordAge(const IXmlNode* body) {
    unsigned chars = 0;
    const char* changed = XmlChildText(body, "LastPasswordChange", nullptr, &chars);
    if (!changed)
        return;
    const char* end = nullptr;
    const uint64_t value = StrToUnsigned64(changed, &end, 10);
    DATA_CHECK_VOID(end && end != changed && !*end, "password change time: \"%s\"", changed);
    const char* disable = XmlChildText(body, "DisableForcePasswordChange", nullptr);
    const bool softNag = disable && (StrCmpI(disable, "true") == 0 || StrCmp(disable, "1") == 0);
#pragma pack(push, 1)
    struct {
        uint64_t changed;
        uint32_t softNag;
        uint32_t reserved;
    } age = {value, softNag ? 1u : 0u, 0};
#pragma pack(pop)
    static_assert(sizeof age == 16);
    PlGluePost(NET_EVENT_PORTAL_PASSWORD_AGE, &age, sizeof age);
}

// One request's answer: the reply with the tag, and what the reply carries.
class CAccountResult final : public IPortalCliResultNotify {
public:
    enum Kind { PLAIN, LOGIN_INFO, STORE, OWN_USER, SESSION, SILENT };
    CAccountResult(uint32_t tag, Kind kind) : m_tag(tag), m_kind(kind) {}
    ~CAccountResult() = default;
    void AddRef() override { m_refs.AddRef(); }
    void Release() override {
        if (m_refs.Release())
            MemDelete(this);
    }
    void OnResult(const StsError& error) override {
        switch (m_kind) {
        case OWN_USER:
            // The account's own record only ever reports; its failure is logged.
            if (error.code)
                LogPrintfA(LOG_ERROR, "Error retrieving user info from Portal: %u:%u:%u:%u", error.code,
                           unsigned{GLUE_PRODUCT}, unsigned{GLUE_MODULE}, error.line);
            return;
        case SESSION:
            // Success names the session: a bare success is an answer without one.
            PostSession(AccountErrorOf(error.code ? error : StsError{PORTAL_CLI_ERROR_NO_BODY}), Guid{});
            return;
        case SILENT:
            return;
        default:
            PlGluePostReply(m_tag, error.code ? AccountErrorOf(error) : NetErrorInfo{0, GLUE_PRODUCT, GLUE_MODULE, 0});
        }
    }
    void OnReply(CInetMsg*, const IXmlNode* body) override {
        if (m_kind == OWN_USER) {
            AccountPostPasswordAge(body);
            return;
        }
        if (m_kind == LOGIN_INFO) {
            // The record is the answer; only a reply that does not pack ends
            // the request with an error.
            TArray<uint8_t> buffer;
            uint32_t count = 0;
            const uint8_t* bytes =
                body ? PlEventPackLogin(body, &buffer, &count, m_tag, PlGlueGetPortalUserId()) : nullptr;
            if (!bytes) {
                PlGluePostReply(m_tag, {4, GLUE_PRODUCT, GLUE_MODULE, PL_GLUE_LINE_LOGIN_INFO_UNPACKED});
                return;
            }
            AccountPostRecord(PL_EVENT_LOGIN_INFO, bytes, count);
        }
        PlGluePostReply(m_tag, {0, GLUE_PRODUCT, GLUE_MODULE, 0});
    }
    void OnReplyStore(CInetMsg*, const IXmlNode* body, int32_t, const PortalCliLimit* limits,
                      unsigned limitCount) override {
        // Each item of the answer is a record of its own, priced for one
        // against the account's purchase limits.
        TArray<PhAccountLimit> accountLimits;
        limitCount = AccountCopyLimits(limits, limitCount, &accountLimits);
        TArray<uint8_t> buffer;
        unsigned items = 0, packed = 0;
        // The items are the body's own "Item" children, or those of its "Items".
        const IXmlNode* list = body && StrCmp(body->Name(), "Items") == 0 ? body : XmlChild(body, "Items");
        for (const IXmlNode* item : XmlChildRange(list, "Item")) {
            ++items;
            uint32_t count = 0;
            if (const uint8_t* bytes = PlEventPackStoreItem(item, accountLimits.Data(), limitCount, &buffer, &count)) {
                AccountPostRecord(PL_EVENT_STORE_ITEM, bytes, count);
                ++packed;
            }
        }
        if (packed != items)
            LogPrintfA(LOG_ERROR, "Portal store answer: %u of %u items could not be read", items - packed, items);
        PlGluePostReply(m_tag, {0, GLUE_PRODUCT, GLUE_MODULE, 0});
    }
    void OnReplyGuid(const Guid& id) override {
        if (m_kind == SESSION)
            PostSession({0, GLUE_PRODUCT, GLUE_MODULE, PL_GLUE_DONE_SESSION}, id);
        else
            PlGluePostReply(m_tag, {0, GLUE_PRODUCT, GLUE_MODULE, 0});
    }

private:
    static void PostSession(const NetErrorInfo& error, const Guid& id) {
#pragma pack(push, 1)
        struct {
            NetErrorInfo error;
            Guid id;
        } session = {error, id};
#pragma pack(pop)
        static_assert(sizeof session == 24);
        PlGluePost(NET_EVENT_PORTAL_SESSION, &session, sizeof session);
    }

    uint32_t m_tag;
    Kind m_kind;
    CRefCount m_refs{0};
};

// The end of a text sent to a session: record 53 for the channel, with the
// text and how the sending ended.
class CSessionTextResult final : public IPortalCliResultNotify {
public:
    CSessionTextResult(const char16_t* channelName, const char16_t* text) {
        StrCopy(m_channel, channelName ? channelName : u"", PL_CHANNEL_NAME_CHARS);
        m_text.Assign(text ? text : u"", StrLen(text ? text : u"") + 1);
    }
    void AddRef() override { m_refs.AddRef(); }
    void Release() override {
        if (m_refs.Release())
            MemDelete(this);
    }
    void OnResult(const StsError& error) override {
        Post(error.code ? AccountErrorOf(error) : NetErrorInfo{0, GLUE_PRODUCT, GLUE_MODULE, 0});
    }
    void OnReply(CInetMsg*, const IXmlNode*) override { Post({0, GLUE_PRODUCT, GLUE_MODULE, 0}); }

private:
    void Post(const NetErrorInfo& error) {
        TArray<uint8_t> buffer;
        uint32_t count = 0;
        const uint8_t* bytes = PlEventPackSessionText(m_text.Data(), error.error, error.product, error.module,
                                                      error.line, &buffer, &count);
        if (!bytes) {
            LogPrintfA(LOG_ERROR, "portal session text: the answer %u could not be packed", unsigned{error.error});
            return;
        }
        TArray<uint8_t> payload;
        PlEventMakePayload(m_channel, (StrLen(m_channel) + 1) * sizeof(char16_t), bytes, count, &payload);
        PlGluePost(PL_EVENT_SESSION_TEXT, payload.Data(), payload.Count());
    }

    char16_t m_channel[PL_CHANNEL_NAME_CHARS];
    TArray<char16_t> m_text;
    CRefCount m_refs{0};
};

// A record a packer made from an answer goes to the game thread as it stands.
void PostPackedRecord(void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    PlGluePost(kind, payload.Data(), payload.Count());
}

// A ladder query's answer: the board's records (its end names the tag),
// then the reply.
class CLadderResult final : public IPortalCliResultNotify {
public:
    CLadderResult(uint32_t tag, const Guid& boardId) : m_tag(tag), m_boardId(boardId) {}
    void AddRef() override { m_refs.AddRef(); }
    void Release() override {
        if (m_refs.Release())
            MemDelete(this);
    }
    void OnResult(const StsError& error) override {
        PlGluePostReply(m_tag, error.code ? AccountErrorOf(error) : NetErrorInfo{0, GLUE_PRODUCT, GLUE_MODULE, 0});
    }
    void OnReply(CInetMsg*, const IXmlNode* body) override {
        if (body) {
            TArray<uint8_t> buffer;
            CTempHeap heap(16384);
            PlEventPackLeaderboard(body, m_boardId, &buffer, &heap, 0, m_tag, &PostPackedRecord, nullptr);
        }
        PlGluePostReply(m_tag, {0, GLUE_PRODUCT, GLUE_MODULE, 0});
    }

private:
    uint32_t m_tag;
    Guid m_boardId;
    CRefCount m_refs{0};
};

// A tournament search's answer: the tournament module's records (naming the
// tag), then the reply. An answer without a body still begins and ends.
class CTournSearchResult final : public IPortalCliResultNotify {
public:
    explicit CTournSearchResult(uint32_t tag) : m_tag(tag) {}
    void AddRef() override { m_refs.AddRef(); }
    void Release() override {
        if (m_refs.Release())
            MemDelete(this);
    }
    void OnResult(const StsError& error) override {
        PlGluePostReply(m_tag, error.code ? AccountErrorOf(error) : NetErrorInfo{0, GLUE_PRODUCT, GLUE_MODULE, 0});
    }
    void OnReply(CInetMsg*, const IXmlNode* body) override {
        if (body)
            PlEventPackTournSearch(body, m_tag, &PostPackedRecord, nullptr);
        PlGluePostReply(m_tag, {0, GLUE_PRODUCT, GLUE_MODULE, 0});
    }

private:
    uint32_t m_tag;
    CRefCount m_refs{0};
};

// A new result, held for the call; the transaction takes its own reference.
TRef<CAccountResult> NewAccountResult(uint32_t tag, CAccountResult::Kind kind) {
    return MemNew<CAccountResult>(MemCategoryGetUncategorized(), tag, kind);
}

// The logout's answer: the listener hears the end of the session.
class CLogoutResult final : public IPortalCliAuthNotify {
public:
    void Release() override { MemDelete(this); }
    void OnDone(const PortalCliShortError&) override {}
    void OnError(const StsError&) override {}
};

class CGlueAccountRequests final : public PortalClient::IPlCliAccountRequests {
public:
    void SendRecord(uint32_t id, CInetMsgOut* msg) override {
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::PLAIN);
        PortalCliSendTransaction(msg, PORTAL_CLI_REPLY_ANY, result.Get());
    }
    void SendAccountRecord(uint32_t id, const Guid& identifier, CInetMsgOut* msg) override {
        (void)identifier;  // the request names what it is about; the reply goes by the tag
        SendRecord(id, msg);
    }
    void ResendMail(uint32_t id) override {
        CInetMsgOut msg;
        PhAuthSetRequestPath(&msg, PH_AUTH_RESEND_MAIL);
        PhCommonBeginRequest(&msg);
        PhCommonEndRequest(&msg);
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::PLAIN);
        PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ANY, result.Get());
    }
    void ChangeLoginName(uint32_t id, const char16_t* oldName, const char16_t* newName, const char16_t* password,
                         uint32_t passwordType) override {
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::PLAIN);
        PortalCliChangeMyLoginName(oldName, password, passwordType, newName, result.Get());
    }
    void PhoneRegisterStart(uint32_t id, const char16_t* phoneNumber, uint32_t contactKind) override {
        // The kind goes by its name; one outside the table as "Invalid".
        CInetMsgOut msg;
        PhAuth2fBuildPhoneRegisterStart(&msg, phoneNumber, contactKind);
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::PLAIN);
        PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ANY, result.Get());
    }
    void PhoneRegisterFinish(uint32_t id, const char16_t* code) override {
        CInetMsgOut msg;
        PhAuth2fBuildPhoneRegisterFinish(&msg, code);
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::PLAIN);
        PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ANY, result.Get());
    }
    void GetOwnUserInfo() override {
        const TRef<CAccountResult> result = NewAccountResult(0, CAccountResult::OWN_USER);
        PortalCliGetUserInfo(Guid{}, nullptr, result.Get(), nullptr);
    }
    void GetLoginInfo(uint32_t id) override {
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::LOGIN_INFO);
        PortalCliAuth2fCheck(result.Get());
    }
    void PurchaseStoreItem(uint32_t id, const Guid& userId, const Guid& item, uint32_t quantity, uint32_t totalPrice,
                           uint32_t asContent) override {
        (void)userId;  // the portal session names the buyer
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::PLAIN);
        PortalCliDodOreroPurchase(item, quantity, totalPrice, asContent, result.Get());
    }
    void QueryStoreItems(uint32_t id, uint32_t value, bool extended) override {
        (void)extended;
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::STORE);
        PortalCliDodOreroSearchCategory(value, result.Get());
    }
    void QueryStoreItem(uint32_t id, const Guid& item) override {
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::STORE);
        PortalCliDodOreroSearchItem(item, result.Get());
    }
    void ListChannels(uint32_t id, uint32_t b, uint32_t center, uint32_t worldId, uint32_t d, uint32_t e) override {
        // The listing arrives as the portal's index messages; the reply ends the request.
        char entry[16];
        StrPrintf(entry, sizeof entry, "%u", b);
        const TRef<CAccountResult> result = NewAccountResult(id, CAccountResult::PLAIN);
        PortalCliIndexSetWatch(entry, center, worldId, d != 0, e, result.Get());
    }
    void SendLadder(uint32_t id, const Guid& boardId, CInetMsgOut* msg) override {
        const TRef<CLadderResult> result = MemNew<CLadderResult>(MemCategoryGetUncategorized(), id, boardId);
        // The board comes as the reply's body.
        PortalCliSendTransactionEx(msg, PORTAL_CLI_REPLY_ANY, result.Get(),
                                   [](IPortalCliResultNotify* notify, CInetMsg* reply, const IXmlNode* body) {
                                       notify->OnReply(reply, body);
                                   });
    }
    void SendTournamentSearch(uint32_t id, CInetMsgOut* msg) override {
        const TRef<CTournSearchResult> result = MemNew<CTournSearchResult>(MemCategoryGetUncategorized(), id);
        PortalCliSendTransactionEx(msg, PORTAL_CLI_REPLY_ANY, result.Get(),
                                   [](IPortalCliResultNotify* notify, CInetMsg* reply, const IXmlNode* body) {
                                       notify->OnReply(reply, body);
                                   });
    }
    void SetGroupRole(const Guid& groupId, const Guid& userId, const char16_t* role) override {
        const TRef<CAccountResult> result = NewAccountResult(0, CAccountResult::SILENT);
        PortalCliGroupSetRole(groupId, userId, role, result.Get());
    }
};
CGlueAccountRequests s_accountRequests;

}  // namespace

PortalClient::IPlCliAccountRequests* PlGlueAccountRequests() { return &s_accountRequests; }

void NetVaraClientPortalLoginText(const char16_t* code, bool whitelist) {
    if (code)
        PortalCliSubmitOtp(code, whitelist);
}

void NetVaraClientPortalLoginList(const PortalCliPromptInput* answers, unsigned count, bool whitelist) {
    if (answers && count)
        PortalCliSubmitAuthPrompt(answers, count, whitelist);
}

void NetVaraClientPortalLogout() { PortalCliLogout(MemNew<CLogoutResult>(MemCategoryGetUncategorized())); }

void NetVaraClientPortalSessionRequest() {
    const TRef<CAccountResult> result = NewAccountResult(0, CAccountResult::SESSION);
    PortalCliCreateLinkedSession(result.Get());
}

void NetVaraClientPortalSendMessage(const char16_t* channelName, const char16_t* text, int32_t subgroup,
                                    bool important) {
    CInetMsgOut msg;
    msg.SetRequest("CreateLinked", "Session");
    PhCommonBeginRequest(&msg);
    if (subgroup >= 0)
        PhWriteUIntAlways(&msg, "Subgroup", static_cast<uint32_t>(subgroup));
    PhWriteFlag(&msg, "Important", important, 1);
    PhWriteWideText(&msg, "Text", text ? text : u"");
    PhCommonEndRequest(&msg);
    auto* result = MemNew<CSessionTextResult>(MemCategoryGetUncategorized(), channelName, text);
    result->AddRef();
    PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_ANY, result);
    result->Release();
}
