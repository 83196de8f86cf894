#pragma once
// A page's own request to the portal ("StsRequest"), sent over the client's
// portal connection on the player's session. The page names the command and
// protocol, may add headers and a body, and says how many replies it waits
// for. The portal client completes the request on its own thread; the owner
// settles the page's promise later, on the client context thread, from its
// update.
//
// The request goes out on the player's own session, so what a page may put
// in it is checked first: the command and protocol must be plain names,
// header names and values may hold no CR, LF or NUL, the headers that frame
// the message or name its sender stay the client's, and the head and the
// body stay below the portal's message limits.

#include <atomic>
#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/PortalCli/PortalCli.h"

class CInetMsg;
class CInetMsgOut;
class IWebPromise;
class TwWebObject;
class TwWebValue;
template <class T>
class TRef;

namespace VaraWeb {

// Request flags for the portal client, chosen by the request's "type".
constexpr uint32_t STS_REQUEST_FLAGS_PASS_FAIL = 1;  // absent or anything else
constexpr uint32_t STS_REQUEST_FLAGS_ONE = 16;       // "One"
constexpr uint32_t STS_REQUEST_FLAGS_MANY = 272;     // "Many"
// The most body bytes a page may send (the portal reads no larger body).
constexpr uint32_t STS_REQUEST_BODY_LIMIT = 65536 - 1024;
// Command and protocol names are at most this long.
constexpr unsigned STS_REQUEST_NAME_CHARS = 64;
// The most headers a page may add, and the most bytes its start line and
// headers may take (the portal reads no larger head; the rest is left for
// the client's own headers).
constexpr unsigned STS_REQUEST_HEADERS_MAX = 64;
constexpr uint32_t STS_REQUEST_HEAD_LIMIT = 32768 - 1024;

// Writes the page's request object into msg (start line, headers, body;
// the head is ended). False with a reason for the page when the request is
// refused; msg is then unusable.
bool StsRequestBuild(const TwWebObject* request, CInetMsgOut* msg, uint32_t* flags, const char** error);

class CPortalMsg final : public IPortalCliResultNotify {
public:
    enum : uint32_t { FLAG_CANCELLED = 1, FLAG_COMPLETE = 2, FLAG_SUCCEEDED = 4 };

    // One reference, the owner's; the promise is held until Complete or
    // the last release. flags: the request's (STS_REQUEST_FLAGS_*).
    CPortalMsg(IWebPromise* promise, uint32_t flags);

    void AddRef() override;
    void Release() override;
    // The portal client's terminal record (an error, or a pass/fail answer).
    void OnResult(const StsError& error) override;
    // The reply handler for PortalCliSendTransactionEx.
    static void OnReplyMessage(IPortalCliResultNotify* result, CInetMsg* msg, const IXmlNode* body);

    // A status record as the portal reports it.
    void OnStatus(uint16_t code, uint16_t product, uint16_t module, uint16_t line);
    // A reply: its UTF-8 body and status code.
    void OnReplyBody(const char* body, uint32_t bodyBytes, uint32_t status);

    // The portal client holds its own reference while it has the request.
    void Send(CInetMsgOut* msg);
    bool IsComplete() const { return (m_state.load(std::memory_order_acquire) & FLAG_COMPLETE) != 0; }
    bool IsCancelled() const { return (m_state.load(std::memory_order_acquire) & FLAG_CANCELLED) != 0; }
    bool Succeeded() const { return (m_state.load(std::memory_order_acquire) & FLAG_SUCCEEDED) != 0; }
    // Late callbacks are ignored; the promise is never settled.
    void Cancel() { m_state.fetch_or(FLAG_CANCELLED, std::memory_order_release); }
    // Owner thread: cancels and lets go of the promise here, so that a
    // transaction still in flight never releases it on its own thread.
    void Abandon();
    // Client context thread: resolves (succeeded) or rejects the promise
    // with the answer object.
    void Complete();
    // The answer object: {code, bodyRaw} with a body, else {code, product,
    // module, line}.
    TRef<TwWebValue> BuildAnswer();
    uint32_t Flags() const { return m_flags; }

private:
    ~CPortalMsg();

    std::atomic<uint32_t> m_refs{1};
    std::atomic<uint32_t> m_state{0};
    uint32_t m_flags = STS_REQUEST_FLAGS_PASS_FAIL;
    IWebPromise* m_promise;
    CCriticalSection m_lock;
    TString<char16_t> m_body;
    uint32_t m_status = 0;
    uint16_t m_error[4] = {};
};

}  // namespace VaraWeb
