// Arbitrary bytes as messages the portal sends: each message read from the
// bytes goes to the event handler, which sorts it to a listener, and to the
// reply handler in every form a transaction takes (session and token ids,
// account aliases, store limits leading to a search, store replies).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Services/InetMsg/InetMsg.h"
#include "Services/PortalCli/PortalCliInt.h"
#include "Services/PortalHelpers/PhCommon.h"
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText("P /Channel/ChannelInfo STS/1.0\r\nl:27\r\n\r\n<Event><Channel/></Event>\n"));
        seeds.Add(FuzzText("STS/1.0 200 OK\r\ns:1R\r\nl:49\r\n\r\n<Reply><Alias>a</Alias><SessionId>x</SessionId>\n"
                           "</Reply>\n"));
        seeds.Add(FuzzText("STS/1.0 200 OK\r\ns:2R\r\nl:43\r\n\r\n<Reply><Limits><Limit/></Limits></Reply>\n"));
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
