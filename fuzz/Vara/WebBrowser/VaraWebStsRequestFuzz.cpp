// Random text as a page's portal request (the argument of "StsRequest"):
// read as JSON, an object either becomes one well-formed request, whose
// bytes read back as a single message with the page's command, protocol
// and body, or is refused with a reason; nothing else.
// Input: the request's JSON text.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Vara/WebBrowser/VaraWebPortalMsg.h"
#include "tests/Support/TestPlatformStartup.h"

using namespace VaraWeb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        TestPlatformStartup();
        return true;
    }();
    (void)started;
    TRef<TwWebValue> value;
    if (!TwWebDecodeMessage(reinterpret_cast<const char*>(data), size, &value) || !value->IsObject())
        return 0;
    const TRef<TwWebObject> request = value->GetObject();
    CInetMsgOut out;
    uint32_t flags = 0;
    const char* error = nullptr;
    if (!StsRequestBuild(request.Get(), &out, &flags, &error)) {
        if (!error || !error[0])
            abort();
        return 0;
    }
    if (flags != STS_REQUEST_FLAGS_PASS_FAIL && flags != STS_REQUEST_FLAGS_ONE && flags != STS_REQUEST_FLAGS_MANY)
        abort();
    // The bytes are one complete message, the page's own request.
    CInetMsg* msg = InetMsgPoolGet();
    msg->ParseFromOut(&out);
    if (!msg->IsComplete() || !msg->IsRequest())
        abort();
    TString<char> command, protocol;
    const char16_t* text = nullptr;
    request->GetStringPtr(u"command", &text);
    command.AssignToUtf8(text);
    request->GetStringPtr(u"protocol", &text);
    protocol.AssignToUtf8(text);
    if (StrCmp(msg->GetCommand(), command.Str()) != 0 || StrCmp(msg->GetService(), protocol.Str()) != 0)
        abort();
    const char16_t* body = nullptr;
    if (request->GetStringPtr(u"body", &body)) {
        TString<char> utf8;
        utf8.AssignToUtf8(body ? body : u"");
        if (msg->GetBodyLength() != utf8.Length() + 1 || msg->GetBodyBytes()[utf8.Length()] != '\n')
            abort();
    } else if (msg->GetBodyLength() != 0) {
        abort();
    }
    InetMsgPoolPut(msg);
    return 0;
}
