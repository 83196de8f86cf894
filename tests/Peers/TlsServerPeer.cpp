#include "tests/Peers/TlsServerPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

int NoVerify(int, X509_STORE_CTX*) { return 1; }

void NoteAlert(const SSL* ssl, int where, int value) {
    if (!(where & SSL_CB_READ_ALERT))
        return;
    auto* peer = static_cast<std::atomic<int>*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    peer->store(value & 0xFF);
}

}  // namespace

CTlsServerPeer::CTlsServerPeer(EVP_PKEY* key, const std::vector<X509*>& chain, const TlsServerPeerOptions& options)
    : m_plainReply(options.plainReply) {
    m_context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(m_context, TLS1_2_VERSION);
    // OpenSSL's default security level, as a deployed server runs it.
    SSL_CTX_set_app_data(m_context, &m_lastAlert);
    SSL_CTX_set_info_callback(m_context, NoteAlert);
    SSL_CTX_set_cipher_list(m_context, options.cipherList.c_str());
    SSL_CTX_set_options(m_context, SSL_OP_NO_TICKET);
    SSL_CTX_set_session_cache_mode(m_context, SSL_SESS_CACHE_SERVER);
    static const unsigned char context[] = "vorlane-tests";
    SSL_CTX_set_session_id_context(m_context, context, sizeof context - 1);
    if (SSL_CTX_use_certificate(m_context, chain.at(0)) != 1 || SSL_CTX_use_PrivateKey(m_context, key) != 1) {
        ERR_print_errors_fp(stderr);
        std::abort();
    }
    for (size_t i = 1; i < chain.size(); ++i)
        SSL_CTX_add1_chain_cert(m_context, chain[i]);
    if (options.requestClientCertificate)
        SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, NoVerify);

    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 16);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

CTlsServerPeer::~CTlsServerPeer() {
    m_stop = true;
    m_thread.join();
    close(m_listener);
    SSL_CTX_free(m_context);
}

std::string CTlsServerPeer::PlainReceived() {
    std::lock_guard<std::mutex> scope(m_lock);
    return m_plainReceived;
}

std::string CTlsServerPeer::LastReceived() {
    std::lock_guard<std::mutex> scope(m_lock);
    return m_received;
}

void CTlsServerPeer::Run() {
    while (!m_stop) {
        pollfd wait = {m_listener, POLLIN, 0};
        if (poll(&wait, 1, 50) != 1)
            continue;
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            Serve(fd);
    }
}

void CTlsServerPeer::Serve(int fd) {
    // A client that stops half-way must not hold the server (and the test's
    // end) for ever.
    timeval limit = {10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(m_context);
    SSL_set_fd(ssl, fd);
    {
        std::lock_guard<std::mutex> scope(m_lock);
        m_received.clear();
        m_plainReceived.clear();
    }
    bool upgraded = true;
    if (!m_plainReply.empty()) {
        // Byte by byte: nothing past the request's end may be taken from
        // the socket, since it belongs to the handshake.
        std::string request;
        char byte = 0;
        while (recv(fd, &byte, 1, 0) == 1) {
            request.push_back(byte);
            if (byte == '\n')
                break;
        }
        {
            std::lock_guard<std::mutex> scope(m_lock);
            m_plainReceived = request;
        }
        upgraded = !request.empty() && request.back() == '\n' &&
                   send(fd, m_plainReply.data(), m_plainReply.size(), MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(m_plainReply.size());
    }
    if (upgraded && SSL_accept(ssl) == 1) {
        ++m_handshakes;
        if (SSL_session_reused(ssl))
            ++m_resumed;
        m_lastSuite = static_cast<uint16_t>(SSL_CIPHER_get_id(SSL_get_current_cipher(ssl)) & 0xFFFF);
        char buffer[65536];
        for (;;) {
            // A bounded wait: the test's end must not hang on a client that
            // keeps the link open.
            pollfd wait = {fd, POLLIN, 0};
            if (!SSL_pending(ssl) && poll(&wait, 1, 100) != 1) {
                if (m_stop)
                    break;
                continue;
            }
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got <= 0)
                break;
            {
                std::lock_guard<std::mutex> scope(m_lock);
                m_received.append(buffer, static_cast<size_t>(got));
            }
            if (SSL_write(ssl, buffer, got) != got)
                break;
        }
        SSL_shutdown(ssl);
    } else {
        ++m_failures;
    }
    SSL_free(ssl);
    close(fd);
}
