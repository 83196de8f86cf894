/*
 * Plays the server side of portal connections on top of the STS peer. Each message that arrives
 * goes to Handle, which copies what is set for its path under m_lock, lets a responder replace
 * that copy once the lock is released, and sends the result through m_sts. A "StartTls" answered
 * with a body leads on to StartTls, which handshakes on the same descriptor and gives m_sts a
 * layer that encrypts what follows. The tests' setters and the connections' threads meet in the
 * maps behind m_lock, so answers can be changed while clients are connected.
 */
#include "tests/Peers/PortalPeer.h"

#include <openssl/err.h>
#include <pugixml.hpp>
#include <sys/socket.h>

#include "tests/Services/Tls/TlsTestChain.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// XML bodies end with a line feed, as every tag line does.
std::string PortalPeerBody(const std::string& body) {
    return body.empty() || body.back() == '\n' ? body : body + "\n";
}

// A connection's TLS after StartTls; the STS peer serialises its calls.
class CPortalPeerTls final : public IStsPeerLayer {
public:
    explicit CPortalPeerTls(SSL* ssl) : m_ssl(ssl) {}
    ~CPortalPeerTls() override {
        // OpenSSL drops a session from its cache when the connection ends
        // without a close alert; the portal keeps it across a dropped link,
        // so that the client may resume it.
        SSL_set_shutdown(m_ssl, SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
        SSL_free(m_ssl);
    }
    long Read(char* data, size_t bytes) override {
        const int got = SSL_read(m_ssl, data, static_cast<int>(bytes));
        // A close alert from the client becomes 0, an orderly end; other failures become -1.
        return got > 0 ? got : (SSL_get_error(m_ssl, got) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
    }
    bool Pending() override { return SSL_pending(m_ssl) > 0; }
    bool Write(const std::string& bytes) override {
        size_t done = 0;
        while (done < bytes.size()) {
            const int sent = SSL_write(m_ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        return true;
    }

private:
    SSL* m_ssl;
};

}  // namespace

CPortalPeer::CPortalPeer() {
    m_sts.SetHandler([this](int fd, const StsPeerMessage& message) { Handle(fd, message); });
}

CPortalPeer::~CPortalPeer() {
    // The connections' threads free their TLS state, which holds the
    // context: they end first.
    m_sts.Stop();
    if (m_tlsContext)
        SSL_CTX_free(m_tlsContext);
}

void CPortalPeer::StartTls(int fd) {
    SSL* ssl;
    {
        // Two connections may start TLS at the same time, so the shared context is made under the
        // lock, by whichever comes first. SSL_new takes its own reference to it.
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_tlsContext) {
            const TlsTestChain& chain = TlsTestStandardChain();
            m_tlsContext = SSL_CTX_new(TLS_server_method());
            SSL_CTX_set_min_proto_version(m_tlsContext, TLS1_2_VERSION);
            SSL_CTX_set_max_proto_version(m_tlsContext, TLS1_2_VERSION);
            // OpenSSL's default security level, as a deployed server runs it.
            SSL_CTX_set_cipher_list(m_tlsContext, "AES128-SHA:AES256-SHA:AES128-SHA256:AES256-SHA256");
            // Sessions by id, kept across a dropped link: an end without a
            // close alert would otherwise take the session from the cache.
            SSL_CTX_set_options(m_tlsContext, SSL_OP_NO_TICKET | SSL_OP_IGNORE_UNEXPECTED_EOF);
            SSL_CTX_set_session_cache_mode(m_tlsContext, SSL_SESS_CACHE_SERVER);
            static const unsigned char context[] = "vorlane-portal-peer";
            // OpenSSL resumes a session only under the id context it was made with. The length
            // leaves out the string's closing zero.
            SSL_CTX_set_session_id_context(m_tlsContext, context, sizeof context - 1);
            if (SSL_CTX_use_certificate(m_tlsContext, chain.leaf.get()) != 1 ||
                SSL_CTX_use_PrivateKey(m_tlsContext, chain.leafKey) != 1) {
                ERR_print_errors_fp(stderr);
                std::abort();
            }
            // The add1 form takes its own reference, so the test chain keeps its intermediate
            // certificate.
            SSL_CTX_add1_chain_cert(m_tlsContext, chain.intermediate.get());
        }
        ssl = SSL_new(m_tlsContext);
    }
    // The handshake waits for the client, so it runs outside m_lock; a slow client then does not
    // hold up the answers of other connections.
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        ++m_tlsFailures;
        SSL_free(ssl);
        shutdown(fd, SHUT_RDWR);
        return;
    }
    ++m_tlsHandshakes;
    const bool resumed = SSL_session_reused(ssl) == 1;
    if (resumed)
        ++m_tlsResumed;
    {
        // Recorded before the layer is set, so that the first request read over TLS already finds
        // whether its session was resumed.
        std::lock_guard<std::mutex> lock(m_lock);
        m_resumedFds[fd] = resumed;
    }
    // From here the layer owns ssl and frees it in its destructor.
    m_sts.SetLayer(fd, std::make_shared<CPortalPeerTls>(ssl));
}

// Replaces an earlier answer for the path. A responder set for the same path still wins, whichever
// was set first. The code is sent only with PORTAL_PEER_ERROR.
void CPortalPeer::Answer(const std::string& path, PortalPeerKind kind, const std::string& body, int code) {
    std::lock_guard<std::mutex> lock(m_lock);
    Answer_& answer = m_answers[path];
    answer.kind = kind;
    answer.body = body;
    answer.code = code;
}

void CPortalPeer::Respond(const std::string& path, PortalPeerResponder responder) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_responders[path] = std::move(responder);
}

// Wins over a plain responder for the same path.
void CPortalPeer::RespondToAccount(const std::string& path, PortalPeerAccountResponder responder) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_accountResponders[path] = std::move(responder);
}

// Handle prefers this to Answer's entry, but only on a connection whose handshake resumed a
// session; a responder for the path overrides both.
void CPortalPeer::AnswerResumed(const std::string& path, PortalPeerKind kind, const std::string& body, int code) {
    std::lock_guard<std::mutex> lock(m_lock);
    Answer_& answer = m_resumedAnswers[path];
    answer.kind = kind;
    answer.body = body;
    answer.code = code;
}

// m_lock is taken first and the STS peer's lock inside it. Code that runs with the STS peer's lock
// held must not take m_lock, or the two threads could wait for each other.
void CPortalPeer::ForgetTlsSessions() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Every session counts as expired by a time far ahead.
    // The connections free their sessions under the STS peer's lock, with
    // reference counts that a race detector cannot see inside OpenSSL.
    if (m_tlsContext)
        m_sts.WithLayersHeld([this] { SSL_CTX_flush_sessions(m_tlsContext, 0x7FFFFFFFL); });
}

// Makes bodies comparable whatever their layout: "<A>\n  <B>1</B>\n</A>" becomes
// "<A><B>1</B></A>". Text that does not parse comes back behind a marker, so a failed comparison
// still shows it.
std::string CPortalPeer::Canonical(const std::string& xml) {
    if (xml.empty())
        return "";
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str()))
        return "(unreadable) " + xml;
    std::ostringstream raw;
    doc.save(raw, "", pugi::format_raw | pugi::format_no_declaration);
    return raw.str();
}

// Either output pointer may be null, and neither target is written on a timeout. Only *body is in
// canonical form; out->body stays as it was received.
bool CPortalPeer::WaitFor(const std::string& command, StsPeerMessage* out, std::string* body, unsigned nth,
                          int limitMs) {
    StsPeerMessage message;
    if (!m_sts.WaitFor(command, &message, nth, limitMs))
        return false;
    if (body)
        *body = Canonical(message.body);
    if (out)
        *out = message;
    return true;
}

void CPortalPeer::SendEvent(const std::string& protocol, const std::string& command, const std::string& body,
                            const std::string& extraHeaders) {
    m_sts.SendAll(CStsPeer::Request(protocol, command, 0, PortalPeerBody(body), extraHeaders));
}

namespace {

// A header value a sender may be named by: one line without the header's
// separators.
bool PortalPeerPlainValue(const std::string& value) {
    if (value.empty())
        return false;
    // Bytes are compared as unsigned, so UTF-8 names, whose bytes start at 0x80, pass instead of
    // looking like negative control characters.
    for (const unsigned char c : value)
        if (c < 0x20 || c == 0x7F || c == ';' || c == '$')
            return false;
    return true;
}

// Accepts the 36-character form 8-4-4-4-12 without braces, with hex digits in either case.
bool PortalPeerGuidText(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

}  // namespace

bool CPortalPeer::SendEventFrom(const std::string& protocol, const std::string& command, const std::string& body,
                                const std::string& senderId, const std::string& senderName,
                                const std::string& channel) {
    if (!PortalPeerGuidText(senderId) || !PortalPeerPlainValue(senderName) ||
        (!channel.empty() && !PortalPeerPlainValue(channel)))
        return false;
    // Each header ends at CR LF, so a line break inside a value would start a header of its own;
    // the checks above rule that out.
    std::string headers = "f:$" + senderId + ";" + senderName + "\r\n";
    if (!channel.empty())
        headers += "v:" + channel + "\r\n";
    SendEvent(protocol, command, body, headers);
    return true;
}

void CPortalPeer::Handle(int fd, const StsPeerMessage& message) {
    const auto txn = message.headers.find("s");
    // A missing "s" header, or one that does not start with a number, gives 0, which below means
    // that no reply is expected.
    const uint32_t id = txn == message.headers.end() ? 0 : uint32_t(std::strtoul(txn->second.c_str(), nullptr, 10));
    Answer_ answer;
    PortalPeerResponder responder;
    PortalPeerAccountResponder accountResponder;
    std::string account;
    {
        // Everything is copied out under the lock and used after it. A responder may therefore
        // call Answer or Respond itself, which would deadlock on this non-recursive mutex if the
        // lock were still held.
        std::lock_guard<std::mutex> lock(m_lock);
        const std::string path = message.service + "/" + message.command;
        const auto found = m_answers.find(path);
        if (found != m_answers.end())
            answer = found->second;
        const auto respond = m_responders.find(path);
        if (respond != m_responders.end())
            responder = respond->second;
        const auto byAccount = m_accountResponders.find(path);
        if (byAccount != m_accountResponders.end())
            accountResponder = byAccount->second;
        // Read before the login step below, so a login request's own responder sees the account
        // from before that login.
        const auto logged = m_accounts.find(fd);
        if (logged != m_accounts.end())
            account = logged->second;
        const auto resumed = m_resumedFds.find(fd);
        const auto special = m_resumedAnswers.find(path);
        // A connection with a full handshake is in the map as false and one without TLS is not
        // there; both keep the ordinary answer.
        if (resumed != m_resumedFds.end() && resumed->second && special != m_resumedAnswers.end())
            answer = special->second;
    }
    // Messages without a transaction end here, before any responder runs.
    if (!id)
        return;
    if (responder || accountResponder) {
        const PortalPeerReply reply = accountResponder ? accountResponder(account, message) : responder(message.body);
        answer.kind = reply.kind;
        answer.body = reply.body;
        answer.code = reply.code;
    }
    if (message.service == "Auth" && (message.command == "StartSsoLogin" || message.command == "UpgradeSsoLogin") &&
        answer.kind == PORTAL_PEER_BODY) {
        // The connection belongs to the account the login answer names.
        pugi::xml_document doc;
        if (doc.load_string(answer.body.c_str())) {
            std::string user = doc.child("Reply").child_value("UserId");
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values.
            for (char& c : user)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // An answer without a UserId leaves the connection's earlier account in place.
            if (!user.empty()) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_accounts[fd] = user;
            }
        }
    }
    switch (answer.kind) {
    case PORTAL_PEER_BODY:
        // For "StartTls" this reply must leave before the handshake starts, because the client
        // waits for it in plain text.
        m_sts.Send(fd, CStsPeer::Reply(id, true, 0, PortalPeerBody(answer.body)));
        if (message.service == "Auth" && message.command == "StartTls") {
            {
                // A descriptor number may come again with a new connection.
                std::lock_guard<std::mutex> lock(m_lock);
                // Cleared before the handshake: if it fails, the number keeps no resumed mark or
                // account from an earlier connection.
                m_resumedFds.erase(fd);
                m_accounts.erase(fd);
            }
            StartTls(fd);
        }
        break;
    case PORTAL_PEER_PASS:
        // The record has no code attribute, which sets this 400 reply apart from the error below.
        m_sts.Send(fd, CStsPeer::Reply(id, true, 0, "<Error server=\"3\"/>\n", 400));
        break;
    case PORTAL_PEER_ERROR:
        m_sts.Send(fd, CStsPeer::Reply(id, true, 0,
                                           "<Error code=\"" + std::to_string(answer.code) +
                                               "\" server=\"3\" module=\"12\" line=\"5\" text=\"refused\"/>\n",
                                           400));
        break;
    case PORTAL_PEER_EMPTY:
        m_sts.Send(fd, CStsPeer::Reply(id, true, 0, ""));
        break;
    case PORTAL_PEER_SILENT:
        break;
    case PORTAL_PEER_DROP:
        // shutdown ends the traffic both ways but leaves the descriptor number open, so it cannot
        // be reused while the STS peer still holds it.
        shutdown(fd, SHUT_RDWR);
        break;
    }
}
