// Arbitrary bytes through the internet-message reader: fed in two pieces at
// a point the first byte picks (the head may span reads), and whole; a
// message that parses is questioned about its start line, every header with
// its values and parameters, its transaction header, its body and the XML
// document in it, and is wrapped by the writer and read back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "fuzz/FuzzSeeds.h"

namespace {

void Question(CInetMsg* msg) {
    volatile uint32_t sink = msg->GetStatusCode() + msg->GetTxnId() + msg->GetReplySeq() + msg->GetTxnTimeout() +
                             msg->GetBodyLength() + static_cast<uint32_t>(msg->GetContentLength());
    sink = sink + (msg->GetMethod() ? 1 : 0) + (msg->IsHttp() ? 2 : 0);
    if (msg->IsRequest()) {
        sink = sink + msg->GetPathSegmentCount();
        (void)msg->GetUrl();
        (void)msg->GetExtension(".none");
    }
    for (const InetHeaderEntry* entry = msg->FirstHeader(); entry; entry = entry->next) {
        (void)msg->GetHeaderJoined(entry);
        for (const InetHeaderValue* value = entry->first; value; value = value->next) {
            (void)msg->FindParam(value, nullptr);
            sink = sink + static_cast<uint32_t>(msg->GetParamInt(value, "timeout", 0));
        }
    }
    uint64_t first;
    uint64_t last;
    uint64_t total;
    if (const char* range = msg->GetHeaderValue(INET_CONTENT_RANGE))
        sink = sink + InetParseContentRange(range, &first, &last, &total);
    TArray<char> text;
    InetMsgSummarize(&text, msg);
    (void)msg->GetXml();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText("P /Auth/Login STS/1.0\r\ns:5;timeout=30000\r\nl:24\r\n\r\n<Request><a>1</a></Request>"));
        seeds.Add(FuzzText("STS/1.0 200 OK\r\ns:7r2;toProxy\r\nt:*peer;protocol=Auth\r\nl:16\r\n\r\n<a><b>1</b></a>\n"));
        seeds.Add(FuzzText("STS/1.0 400 Error\r\ns:9R\r\nl:40\r\n\r\n<Error code=\"7\" server=\"3\" text=\"x\"/>\n"));
        seeds.Add(FuzzText("P /Store/Put STS/1.0\r\nq:12\r\nn:bytes 0-4/10\r\nc:text/plain\r\nl:5\r\n\r\n01234"));
        seeds.Add(FuzzText("GET /path/file.bin?x=1&y=%41#frag HTTP/1.1\r\nHost: example\r\nAccept: a,\"b;c\";q=0.5\r\n"
                           "Upgrade: websocket\r\nX-Sts-Connect: 300;product=4;address=\"1.2.3.4:5\"\r\n\r\n"));
        seeds.Add(FuzzText("HTTP/1.1 404 Not Found\r\nContent-Length: 12\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n"
                           "X-Folded: one\r\n two\r\n\r\nno such file"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    CInetMsg* msg = InetMsgPoolGet();
    // In two reads, then on from where the message ended.
    const uint32_t split = count ? bytes[0] % (count + 1) : 0;
    uint32_t at = 0;
    for (uint32_t end : {split, count}) {
        while (at < end) {
            bool complete = false;
            uint32_t used = 0;
            if (!msg->ParseStream(&complete, &used, bytes.data() + at, end - at)) {
                (void)msg->GetError();
                msg->Reset();
                at = count;
                break;
            }
            at += used;
            if (complete) {
                Question(msg);
                msg->Reset();
            }
            if (!used)
                break;
        }
    }
    msg->Reset();
    if (msg->ParseWhole(bytes.data(), count)) {
        Question(msg);
        CInetMsgOut out(msg, msg->IsHttp() ? INET_OUT_HTTP : INET_OUT_STS);
        TArray<uint8_t> written;
        out.CopyBytes(&written);
        CInetMsg* again = InetMsgPoolGet();
        if (again->ParseWhole(written.Data(), written.Count()))
            Question(again);
        InetMsgPoolPut(again);
    }
    InetMsgPoolPut(msg);
    return 0;
}
