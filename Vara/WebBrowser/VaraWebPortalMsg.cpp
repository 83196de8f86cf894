/*
 * Checks a page's request object, writes it into a portal message and carries the outcome back to
 * the page's promise. StsRequestBuild does the checking and writing and picks the reply flags.
 * CPortalMsg sends the message; its callbacks store a body or a status under m_lock and only then
 * raise bits in m_state, and Complete turns what was stored into the answer object. A CPortalMsg
 * must be completed or cancelled before its last release, and Abandon lets the owner drop the
 * promise while a transaction is still running.
 */
#include "Vara/WebBrowser/VaraWebPortalMsg.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Services/InetMsg/InetHeader.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"

namespace VaraWeb {

static_assert(STS_REQUEST_HEAD_LIMIT < INET_OUT_HEAD_LIMIT, "the client's own headers need room in the head");

namespace {

// A command or protocol: letters, digits, '_', '-' and '.', nothing that
// could turn the request line into another request.
bool IsPlainName(const char16_t* text) {
    if (!text || !text[0])
        return false;
    unsigned n = 0;
    bool dotsOnly = true;
    for (const char16_t* c = text; *c; ++c, ++n) {
        const char16_t ch = *c;
        const bool ok = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
                        ch == u'_' || ch == u'-' || ch == u'.';
        // n counts the characters accepted so far, so a name of 64 characters passes and a 65th is
        // refused.
        if (!ok || n >= STS_REQUEST_NAME_CHARS)
            return false;
        dotsOnly = dotsOnly && ch == u'.';
    }
    // "." and ".." are steps of the request's path, which the server folds
    // away: the request would reach another service or command.
    return !dotsOnly;
}

// A header name: visible ASCII without ':' (a token of the message's head).
bool IsHeaderName(const char16_t* text) {
    if (!text || !text[0])
        return false;
    // The upper bound also refuses all non-ASCII characters, which the ASCII conversion in
    // IsClientHeader relies on.
    for (const char16_t* c = text; *c; ++c)
        if (*c <= u' ' || *c >= 0x7F || *c == u':')
            return false;
    return true;
}

// The headers that frame the message or name its sender are the client's
// own: a page that set them could cut the message short, answer for
// another transaction or speak for someone else.
bool IsClientHeader(const char16_t* name) {
    TString<char> ascii;
    // IsHeaderName has run by now and admits ASCII only, so this conversion cannot change a
    // character and make a known header look unknown.
    ascii.AssignToAscii(name);
    const InetHeaderDef* def = InetHeaderDefFind(ascii.Count() ? ascii.Str() : "");
    // Table entries are compared by address, not by spelling, so the lookup decides which
    // spellings count as the same header. A name that matches none of these entries is left to the
    // page.
    for (const InetHeaderDef* own :
         {&INET_CONTENT_LENGTH, &INET_SUBJECT, &INET_CONTENT_RANGE, &INET_TRANSFER_ENCODING, &INET_REPLY_TO, &INET_VIA,
          &INET_FROM, &INET_X_FROM_VARA, &INET_X_FROM_RIGHTS, &INET_X_FROM_ADDR, &INET_X_FROM_SCOPES})
        if (def == own)
            return true;
    return false;
}

// A header value may not end its line or the message's head, nor hold a
// NUL that would cut it short.
bool IsHeaderValue(const TwWebValue* value) {
    TString<char16_t> text;
    value->GetString(&text);
    const char16_t* c = text.Count() ? text.Str() : u"";
    // Runs to the stored length instead of the first NUL; otherwise an embedded NUL would end the
    // loop and never be seen.
    for (unsigned i = 0; i < text.Length(); ++i)
        if (c[i] == u'\r' || c[i] == u'\n' || c[i] == 0)
            return false;
    return true;
}

void ToUtf8(const char16_t* text, TString<char>* out) { out->AssignToUtf8(text ? text : u""); }

}  // namespace

// Nothing is written to msg until every check has passed. On refusal error points to a string
// literal, which the caller must not free; on success it is left as it was. flags may already be
// set when a later check refuses the request.
bool StsRequestBuild(const TwWebObject* request, CInetMsgOut* msg, uint32_t* flags, const char** error) {
    ASSERTMSG(request && msg && flags && error, "request && msg");
    const char16_t* command = nullptr;
    const char16_t* protocol = nullptr;
    if (!request->GetStringPtr(u"command", &command) || !command || !command[0]) {
        *error = "StsRequest without command";
        return false;
    }
    if (!request->GetStringPtr(u"protocol", &protocol) || !protocol || !protocol[0]) {
        *error = "StsRequest without protocol";
        return false;
    }
    if (!IsPlainName(command) || !IsPlainName(protocol)) {
        *error = "StsRequest with an invalid command or protocol";
        return false;
    }
    TString<char> commandText, protocolText;
    ToUtf8(command, &commandText);
    ToUtf8(protocol, &protocolText);

    *flags = STS_REQUEST_FLAGS_PASS_FAIL;
    const char16_t* type = nullptr;
    if (request->GetStringPtr(u"type", &type) && type) {
        if (StrCmp(type, u"One") == 0)
            *flags = STS_REQUEST_FLAGS_ONE;
        else if (StrCmp(type, u"Many") == 0)
            *flags = STS_REQUEST_FLAGS_MANY;
    }

    // Headers are checked whole before any is written. The head counts as
    // it is written: "command protocol\r\n", then "name:value\r\n" each.
    TRef<TwWebObject> headers;
    request->GetObject(u"headers", &headers);
    // The 3 is the space and the CR LF: a command of 5 characters and a protocol of 4 count as 5 +
    // 4 + 3 = 12 bytes.
    uint64_t headBytes = commandText.Length() + protocolText.Length() + 3;
    if (headers) {
        unsigned count = 0;
        for (const auto item : *headers) {
            // Members that are not strings are skipped, not refused. The writing loop below must
            // skip by the same test, or a header that was never checked would go out.
            if (!item.value || !item.value->IsString())
                continue;
            if (!IsHeaderName(item.key) || IsClientHeader(item.key) || !IsHeaderValue(item.value.Get())) {
                *error = "StsRequest with an invalid header";
                return false;
            }
            TString<char> name, value;
            ToUtf8(item.key, &name);
            ToUtf8(item.value->GetStringPtr(), &value);
            // Counted in UTF-8 bytes, as sent, plus 3 for the colon and the CR LF.
            headBytes += name.Length() + value.Length() + 3;
            if (++count > STS_REQUEST_HEADERS_MAX || headBytes > STS_REQUEST_HEAD_LIMIT) {
                *error = "StsRequest headers too large";
                return false;
            }
        }
    }

    TString<char> body;
    bool hasBody = false;
    const char16_t* bodyText = nullptr;
    if (request->GetStringPtr(u"body", &bodyText)) {
        // The line feed is added even to an empty body, so a "body" that is a string gives at
        // least one byte, while a request without one gets no body at all.
        TString<char16_t> withLine(bodyText ? bodyText : u"");
        withLine.Append(u"\n");
        ToUtf8(withLine.Str(), &body);
        hasBody = body.Length() > 0;
        // The added line feed counts too: of the 64512 bytes allowed, the page's own text can fill
        // 64511.
        if (body.Length() > STS_REQUEST_BODY_LIMIT) {
            *error = "StsRequest body too large";
            return false;
        }
    }

    msg->SetRequest(commandText.Str(), protocolText.Str());
    if (headers) {
        for (const auto item : *headers) {
            if (!item.value || !item.value->IsString())
                continue;
            TString<char> name, value;
            ToUtf8(item.key, &name);
            ToUtf8(item.value->GetStringPtr(), &value);
            msg->AddHeader(name.Str(), value.Str());
        }
    }
    if (hasBody)
        msg->Write(body.Str(), body.Length());
    msg->EndHead();
    return true;
}

// The object takes its own reference to the promise; the caller keeps whatever reference it had.
CPortalMsg::CPortalMsg(IWebPromise* promise, uint32_t flags) : m_flags(flags), m_promise(promise) {
    ASSERTMSG(promise, "promise != NULL");
    if (m_promise)
        m_promise->AddRef();
}

CPortalMsg::~CPortalMsg() {
    ASSERTMSG(IsComplete() || IsCancelled(), "IsComplete() || IsCancelled()");
    // Still set only if neither Complete nor Abandon ran. The release then happens on whichever
    // thread drops the last reference.
    if (m_promise)
        m_promise->Release();
}

void CPortalMsg::Abandon() {
    // Cancelling comes first, so that callbacks arriving from now on return early. Clearing
    // m_promise then leaves the destructor nothing to release.
    Cancel();
    if (m_promise)
        m_promise->Release();
    m_promise = nullptr;
}

void CPortalMsg::AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }

void CPortalMsg::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire half lets the deleting thread see what other holders wrote before they let go.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void CPortalMsg::OnResult(const StsError& error) {
    // Each field is cut to 16 bits; a code of -1 arrives in OnStatus as 0xFFFF.
    OnStatus(static_cast<uint16_t>(error.code), static_cast<uint16_t>(error.server), static_cast<uint16_t>(error.module),
             static_cast<uint16_t>(error.line));
}

void CPortalMsg::OnReplyMessage(IPortalCliResultNotify* result, CInetMsg* msg, const IXmlNode*) {
    // result is the object that Send passed as this. A missing message or body becomes an empty
    // reply, which still completes the request.
    auto* self = static_cast<CPortalMsg*>(result);
    const uint8_t* bytes = msg ? msg->GetBodyBytes() : nullptr;
    self->OnReplyBody(reinterpret_cast<const char*>(bytes), bytes ? msg->GetBodyLength() : 0,
                  msg ? msg->GetStatusCode() : 0);
}

void CPortalMsg::OnStatus(uint16_t code, uint16_t product, uint16_t module, uint16_t line) {
    if (IsCancelled())
        return;
    // Waiting for a reply, a plain success status is not the end.
    if (m_flags != STS_REQUEST_FLAGS_PASS_FAIL && (code == 0 || code == 0xFFFF))
        return;
    {
        // The fields are written before the flags are raised with release order, so a thread that
        // sees IsComplete also sees them.
        CCriticalSectionScope scope(m_lock);
        m_error[0] = code;
        m_error[1] = product;
        m_error[2] = module;
        m_error[3] = line;
    }
    // Raised before FLAG_COMPLETE: in the other order the owner could see a finished request
    // without its success and reject the promise. For a pass/fail request, 0xFFFF completes
    // without success.
    if (code == 0)
        m_state.fetch_or(FLAG_SUCCEEDED, std::memory_order_release);
    m_state.fetch_or(FLAG_COMPLETE, std::memory_order_release);
}

void CPortalMsg::OnReplyBody(const char* body, uint32_t bodyBytes, uint32_t status) {
    if (IsCancelled())
        return;
    {
        CCriticalSectionScope scope(m_lock);
        // AssignUtf8 is given no length, so the bytes are first copied into a string of exactly
        // bodyBytes.
        TString<char> text;
        if (body && bodyBytes)
            text.Append(body, 0, bodyBytes);
        m_body.AssignUtf8(text.Count() ? text.Str() : "");
        m_status = status;
    }
    m_state.fetch_or(FLAG_SUCCEEDED | FLAG_COMPLETE, std::memory_order_release);
}

void CPortalMsg::Send(CInetMsgOut* msg) {
    // The transaction holds its own reference until it ends.
    PortalCliSendTransactionEx(msg, m_flags, this, &CPortalMsg::OnReplyMessage);
}

TRef<TwWebValue> CPortalMsg::BuildAnswer() {
    TRef<TwWebObject> answer = TwWebNewObject();
    CCriticalSectionScope scope(m_lock);
    // The shape of the answer depends on whether a body was stored, not on Succeeded.
    if (m_body.Length()) {
        // m_status is a full uint32_t; a double holds each such value exactly, where a signed
        // 32-bit integer would not.
        answer->SetDouble(u"code", m_status);
        answer->SetString(u"bodyRaw", m_body.Str());
    } else {
        answer->SetInt(u"code", m_error[0]);
        answer->SetInt(u"product", m_error[1]);
        answer->SetInt(u"module", m_error[2]);
        answer->SetInt(u"line", m_error[3]);
    }
    return TwWebNewObjectValue(answer.Get());
}

void CPortalMsg::Complete() {
    ASSERTMSG(IsComplete(), "IsComplete()");
    // Makes a second call, or one after Abandon on a completed request, do nothing, so the promise
    // is settled at most once.
    if (!m_promise)
        return;
    const TRef<TwWebValue> answer = BuildAnswer();
    if (Succeeded())
        m_promise->Resolve(answer.Get());
    else
        m_promise->Reject(answer.Get());
    m_promise->Release();
    m_promise = nullptr;
}

}  // namespace VaraWeb
