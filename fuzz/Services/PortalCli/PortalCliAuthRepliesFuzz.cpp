// Arbitrary bytes as the portal's replies to a login: each message read from
// the bytes goes to the login reply handler (prompts, second factors, waits,
// the user id and a new password token), to the host reply handler and to
// the logout reply handler, each on a session without a link.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Services/InetMsg/InetMsg.h"
#include "Services/PortalCli/PortalCliInt.h"
#include "fuzz/FuzzSeeds.h"

namespace {

FuzzBytes PortalFuzzReply(const std::string& body) {
    return FuzzText("STS/1.0 200 OK\r\ns:1R\r\nl:" + std::to_string(body.size()) + "\r\n\r\n" + body);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(PortalFuzzReply("<Reply><UserId>ABCDEF01-2345-6789-ABCD-EF0001020304</UserId><ResumeToken>"
                                  "11111111-2222-3333-4444-555555555555</ResumeToken><EmailVerified>1</EmailVerified>"
                                  "<PasswordToken>AQID+g==</PasswordToken><PasswordTokenVersion>srp2"
                                  "</PasswordTokenVersion></Reply>\n"));
        seeds.Add(PortalFuzzReply("<Reply><AuthPromptHeader>Answer</AuthPromptHeader><AuthPromptInput><Message>Pet?"
                                  "</Message><InputId>ABCDEF01-2345-6789-ABCD-EF0001020304</InputId>"
                                  "</AuthPromptInput></Reply>\n"));
        seeds.Add(PortalFuzzReply("<Reply><AuthType>Email</AuthType><RequestId>r1</RequestId></Reply>\n"));
        seeds.Add(PortalFuzzReply("<Reply><AuthType>Totp</AuthType></Reply>\n"));
        seeds.Add(PortalFuzzReply("<Reply><Hostname>portal.test</Hostname><Local/></Reply>\n"));
    });
    // Token announcements seal with the user's key: a data folder of the
    // run's own, not the user's.
    char folder[] = "/tmp/vl-fuzz-auth-XXXXXX";
    if (mkdtemp(folder))
        setenv("XDG_DATA_HOME", folder, 1);
    PortalCliStartup();
    // No gate to move to: a host reply goes on with the login.
    PortalCliSetStopped();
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
        for (uint32_t request = 0; request < 3; ++request)
            PortalCliAuthHandleReply(msg, request);
        msg->Reset();
    }
    InetMsgPoolPut(msg);
    return 0;
}
