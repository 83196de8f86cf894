// A received message rendered as text for a log file.

#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"

namespace {

// Builds the log text of a message: an optional title, an error text if there is no body to show,
// then the message as CInetMsgOut writes it. The body goes to the writer first, then the headers
// are copied, the head is ended and the bytes are fetched.
void AppendFormatted(TArray<char>* out, const void* bytes, unsigned count) {
    const unsigned at = out->Count();
    out->SetCount(at + count);
    MemCopy(out->Data() + at, bytes, count);
}

}  // namespace

void InetMsgFormatText(TArray<char>* out, CInetMsg* msg, const char* title) {
    out->Clear();
    if (title) {
        AppendFormatted(out, title, StrLen(title));
        AppendFormatted(out, "\r\n", 2);
    }
    // A reply whose status line did not parse is shown in the STS form,
    // which takes any code.
    const uint32_t code = msg->GetStatusCode();
    const bool http = msg->IsHttp() && (msg->IsRequest() || (code >= 100 && code <= 999));
    CInetMsgOut writer(http ? INET_OUT_HTTP : INET_OUT_STS);
    const uint8_t* body = msg->GetBody();
    // A body with a content range is only a part of something, so it is written as it is, like one
    // that is not XML.
    const bool raw = body && (msg->HasHeader(INET_CONTENT_RANGE) || !InetMsgIsXmlBody(msg, true));
    bool written = false;
    if (raw) {
        writer.Write(reinterpret_cast<const char*>(body), msg->GetBodyLength());
        written = true;
    } else if (body) {
        TArray<char> text;
        text.Assign(reinterpret_cast<const char*>(body), msg->GetBodyLength());
        // The formatter gets no length, so the copy needs a terminating zero.
        text.Add(0);
        TArray<uint8_t> formatted;
        XmlFormatForLog(&formatted, text.Data(), nullptr);
        writer.Write(reinterpret_cast<const char*>(formatted.Data()), StrLen(reinterpret_cast<const char*>(formatted.Data())));
        written = true;
    } else if (const IXmlNode* xml = msg->GetXml()) {
        writer.WriteNode(xml);
        written = true;
    }
    if (!written && msg->GetError()) {
        AppendFormatted(out, msg->GetError(), StrLen(msg->GetError()));
        AppendFormatted(out, "\r\n", 2);
    }
    writer.CopyFromMessage(msg);
    writer.EndHead();
    TArray<uint8_t> bytes;
    writer.CopyBytes(&bytes);
    AppendFormatted(out, bytes.Data(), bytes.Count());
    // The terminating zero is counted in out's size.
    out->Add(0);
}
