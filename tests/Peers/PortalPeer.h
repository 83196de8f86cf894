#pragma once
// A portal server for the portal client's tests: the STS test server with
// answers of the portal's protocols. Requests are recorded with their bodies
// read by pugixml; each request path ("Protocol/Command") answers what the
// test set for it, by default an empty final reply "<Reply/>":
//   Body     a final 200 reply with the body
//   Pass     the pass/fail success: a 400 reply whose error record has code 0
//   Error    a 400 reply with the error record code, server 3, module 12
//   Empty    a final 200 reply without body
//   Silent   nothing
//   Drop     the connection is closed
// Events go to every open connection as requests without transaction.
// After answering "Auth/StartTls" with a body the peer runs OpenSSL's TLS
// 1.2 server (SSL_accept) on the same connection, with the test authority's
// chain for "portal.test" (the client trusts TlsTestStandardChain); every
// later byte of that connection is TLS. The server keeps its TLS sessions
// (ids, no tickets), so a client may resume one; a request on a connection
// whose TLS resumed a session answers what AnswerResumed set for its path,
// when set.

#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tests/Peers/StsPeer.h"

// The reconnect spacing (StsSocketSetRetrySpacing) of a client whose link to
// this peer drops in a test or a demo: the link comes back without the five
// seconds a real portal waits for.
constexpr uint32_t PORTAL_PEER_RETRY_SPACING_MS = 100;

enum PortalPeerKind { PORTAL_PEER_BODY, PORTAL_PEER_PASS, PORTAL_PEER_ERROR, PORTAL_PEER_EMPTY, PORTAL_PEER_SILENT,
                      PORTAL_PEER_DROP };

// An answer made from the request itself (its body as the client wrote
// it): kind, body and code as for Answer. Called on the peer's thread.
struct PortalPeerReply {
    PortalPeerKind kind = PORTAL_PEER_BODY;
    std::string body;
    int code = 0;
};
using PortalPeerResponder = std::function<PortalPeerReply(const std::string& requestBody)>;
// The same, for a server that judges a request by who sent it: the account
// logged in on the request's connection (the UserId of the last login
// answer the peer gave there, in capitals; "" before any) and the request
// with its headers.
using PortalPeerAccountResponder =
    std::function<PortalPeerReply(const std::string& account, const StsPeerMessage& request)>;

class CPortalPeer {
public:
    CPortalPeer();
    ~CPortalPeer();
    CPortalPeer(const CPortalPeer&) = delete;
    CPortalPeer& operator=(const CPortalPeer&) = delete;
    uint16_t Port() const { return m_sts.Port(); }
    void Answer(const std::string& path, PortalPeerKind kind, const std::string& body = "", int code = 0);
    // The path is answered by the responder from now on (instead of Answer's).
    void Respond(const std::string& path, PortalPeerResponder responder);
    void RespondToAccount(const std::string& path, PortalPeerAccountResponder responder);
    void AnswerResumed(const std::string& path, PortalPeerKind kind, const std::string& body = "", int code = 0);
    // The server forgets the TLS sessions it keeps: no later handshake
    // resumes one.
    void ForgetTlsSessions();
    // The n-th request with this command: its body as pugixml writes it back
    // unformatted ("" without body); false after the limit (ms).
    bool WaitFor(const std::string& command, StsPeerMessage* out, std::string* body = nullptr, unsigned nth = 0,
                 int limitMs = 20000);
    // extraHeaders: more header lines ("f:$<id>;<name>\r\n"), sent as they stand.
    void SendEvent(const std::string& protocol, const std::string& command, const std::string& body,
                   const std::string& extraHeaders = "");
    // An event from a portal user ("f:$<id>;<name>") and, when given, of a
    // channel ("v:<channel>"): a whisper, a channel's talk. Nothing is sent
    // and false comes back unless the id is a GUID's text and the name and
    // channel are not empty and hold no control character, ';' or '$'.
    bool SendEventFrom(const std::string& protocol, const std::string& command, const std::string& body,
                       const std::string& senderId, const std::string& senderName, const std::string& channel = "");
    // A group's info as the portal pushes it (a guild's ranks, members, app
    // data and history lists): the body is the group's "<Event>" record.
    void SendGroupInfo(const std::string& body) { SendEvent("Group", "GroupInfo", body); }
    void Drop() { m_sts.DropAll(); }
    unsigned Connections() { return m_sts.Connections(); }
    static std::string Canonical(const std::string& xml);
    // Handshakes completed and failed after StartTls.
    int TlsHandshakes() const { return m_tlsHandshakes.load(); }
    int TlsFailures() const { return m_tlsFailures.load(); }
    // Handshakes that resumed a session.
    int TlsResumed() const { return m_tlsResumed.load(); }

private:
    struct Answer_ {
        PortalPeerKind kind = PORTAL_PEER_BODY;
        std::string body = "<Reply/>";
        int code = 0;
    };
    void Handle(int fd, const StsPeerMessage& message);
    void StartTls(int fd);

    CStsPeer m_sts;
    std::mutex m_lock;
    std::map<std::string, Answer_> m_answers;
    std::map<std::string, PortalPeerResponder> m_responders;
    std::map<std::string, PortalPeerAccountResponder> m_accountResponders;
    std::map<int, std::string> m_accounts;  // the account logged in on each connection
    std::map<std::string, Answer_> m_resumedAnswers;
    std::map<int, bool> m_resumedFds;  // connections whose TLS resumed a session
    SSL_CTX* m_tlsContext = nullptr;  // made on the first StartTls, under m_lock
    std::atomic<int> m_tlsHandshakes{0};
    std::atomic<int> m_tlsFailures{0};
    std::atomic<int> m_tlsResumed{0};
};
