// Arbitrary bytes as messages the portal sends: each message read from the
// bytes goes to the event handler, which sorts it to a listener, and to the
// reply handler in every form a transaction takes (session and token ids,
// account aliases, store limits leading to a search, store replies).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCliInt.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/RapidXml/XParser.h"
#include "fuzz/FuzzSeeds.h"

namespace {

class CFuzzListener final : public IPortalCliEventNotify {
public:
    void OnChannelInfo(CInetMsg*, const IXmlNode* body) override { (void)body->Name(); }
    void OnPresenceMessage(CInetMsg*, const IXmlNode* body) override { (void)body->Name(); }
};

class CFuzzResult final : public IPortalCliResultNotify {
public:
    void AddRef() override {}
    void Release() override {}
    void OnResult(const StsError&) override {}
    void OnReplyAliases(const char16_t* aliases) override {
        while (*aliases)
            aliases += StrLen(aliases) + 1;
    }
};

CFuzzListener s_listener;

// A message as the portal's writer frames it: an event (a request line) or
// a final reply, with the body's document written by the XML writer.
FuzzBytes Written(const char* command, const char* service, uint32_t txn, const char* body) {
    CInetMsgOut out;
    if (command) {
        out.SetRequest(command, service);
    } else {
        out.StartReply(200);
        out.SetTxnReply(txn, true, 0, 0);
    }
    std::string text(body);
    XParser parser;
    if (const IXmlNode* root = parser.Parse(text.data()))
        out.WriteNode(root);
    out.EndHead();
    TArray<uint8_t> bytes;
    out.CopyBytes(&bytes);
    return FuzzBytes(bytes.Data(), bytes.Data() + bytes.Count());
}

}  // namespace

// Seeds: an event of each listener, and replies of each form's content.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Written("ChannelInfo", "Channel", 0, "<Event><Channel>c</Channel><Subgroup>2</Subgroup></Event>"));
        seeds.Add(Written("PresenceMessage", "Presence", 0, "<Event><Alias>a</Alias><Status>away</Status></Event>"));
        seeds.Add(Written(nullptr, nullptr, 1,
                          "<Reply><Alias>a</Alias><Alias>b</Alias>"
                          "<SessionId>00000000-0000-0000-0000-00000000000a</SessionId>"
                          "<Token>00000000-0000-0000-0000-00000000000b</Token></Reply>"));
        seeds.Add(Written(nullptr, nullptr, 2,
                          "<Reply><Limits><Limit><LimitId>00000000-0000-0000-0000-000000000001</LimitId>"
                          "<Count>2</Count></Limit></Limits></Reply>"));
    });
    PortalCliStartup();
    PortalCliRegisterListener(&s_listener);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    CInetMsg* msg = InetMsgPoolGet();
    uint32_t at = 0;
    while (at < bytes.size()) {
        bool complete = false;
        uint32_t used = 0;
        if (!msg->ParseStream(&complete, &used, bytes.data() + at, uint32_t(bytes.size() - at)) || !used)
            break;
        at += used;
        if (!complete)
            continue;
        PortalCliHandleEvent(msg);
        CFuzzResult result;
        for (PortalCliReplyForm form : {PORTAL_REPLY_HANDLER, PORTAL_REPLY_BODY, PORTAL_REPLY_SESSION,
                                        PORTAL_REPLY_TOKEN, PORTAL_REPLY_ALIASES, PORTAL_REPLY_INDEX,
                                        PORTAL_REPLY_LIMITS, PORTAL_REPLY_SEARCH, PORTAL_REPLY_PURCHASE})
            PortalCliHandleReply(msg, form, &result);
        msg->Reset();
    }
    InetMsgPoolPut(msg);
    return 0;
}
