/*
 * Runs a small SMTP server on one thread that serves clients one after another. Serve accepts a
 * connection and Talk answers its commands while filling a Session, which joins m_sessions only
 * when the conversation is over. WaitSession then hands the sessions out in that order. m_lock
 * guards the list and the stop flag between the test and the thread.
 */
#include "tests/Peers/SmtpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a write to a client that
// has gone into an error instead of a SIGPIPE that would end the test process.
void SendText(int fd, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t sent = send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        at += static_cast<size_t>(sent);
    }
}

// Only the line is folded to lower case, so word must be given in lower case.
bool StartsWithNoCase(const std::string& line, const char* word) {
    size_t i = 0;
    for (; word[i]; ++i) {
        if (i >= line.size() || tolower(static_cast<unsigned char>(line[i])) != word[i])
            return false;
    }
    return true;
}

// Takes the text from the first opening mark to the next closing one: "MAIL FROM:<x> SIZE=5" gives
// "x". A missing mark gives "", as does the empty sender "<>".
std::string Between(const std::string& line, char open, char close) {
    const size_t from = line.find(open);
    const size_t to = line.find(close, from == std::string::npos ? 0 : from + 1);
    if (from == std::string::npos || to == std::string::npos)
        return "";
    return line.substr(from + 1, to - from - 1);
}

}  // namespace

CSmtpPeer::CSmtpPeer(std::string messageReply, bool multiLineGreeting)
    : m_messageReply(std::move(messageReply)), m_multiLineGreeting(multiLineGreeting) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_listener, 8);
    socklen_t length = sizeof(address);
    // Port 0 let the system choose, so the real number is read back here.
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, when the listener and port are ready for Serve.
    m_thread = std::thread([this] { Serve(); });
}

CSmtpPeer::~CSmtpPeer() {
    {
        std::lock_guard<std::mutex> scope(m_lock);
        m_stop = true;
    }
    // An idle thread sees the flag within about 50 ms, but a session under way is finished first.
    // The listener is closed only after the join, so the thread never polls a closed descriptor.
    m_thread.join();
    close(m_listener);
}

bool CSmtpPeer::WaitSession(Session* out, int timeoutMs) {
    std::unique_lock<std::mutex> scope(m_lock);
    // The condition also holds for sessions that finished before this call, so no wake-up is
    // missed.
    if (!m_done.wait_for(scope, std::chrono::milliseconds(timeoutMs), [this] { return m_sessions.size() > m_taken; }))
        return false;
    *out = m_sessions[m_taken++];
    return true;
}

size_t CSmtpPeer::SessionCount() {
    std::lock_guard<std::mutex> scope(m_lock);
    return m_sessions.size();
}

void CSmtpPeer::Serve() {
    for (;;) {
        {
            std::lock_guard<std::mutex> scope(m_lock);
            if (m_stop)
                return;
        }
        pollfd entry = {m_listener, POLLIN, 0};
        if (poll(&entry, 1, 50) <= 0)
            continue;
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Talk(fd);
        close(fd);
    }
}

void CSmtpPeer::Talk(int fd) {
    Session session;
    SendText(fd, m_multiLineGreeting ? "220-peer ready\r\n220 go ahead\r\n" : "220 peer ready\r\n");
    std::string buffer;
    bool first = true;
    bool inData = false;
    for (;;) {
        pollfd entry = {fd, POLLIN, 0};
        // Ten seconds of silence end the session as a close does, and it is recorded either way.
        if (poll(&entry, 1, 10000) <= 0)
            break;
        char piece[4096];
        const ssize_t got = recv(fd, piece, sizeof(piece), 0);
        if (got <= 0)
            break;
        buffer.append(piece, static_cast<size_t>(got));
        if (first && !buffer.empty()) {
            first = false;
            // Checked on the connection's first byte only; later ones stay part of their line.
            if (buffer[0] == '\x08') {
                session.serviceByte = true;
                buffer.erase(0, 1);
            }
        }
        // One read may bring several commands or half of one. Complete lines are all answered now,
        // and the rest waits in buffer for the next read.
        for (;;) {
            if (inData) {
                const size_t end = buffer.find("\r\n.\r\n");
                if (end == std::string::npos)
                    break;
                // The 5 covers the closing mark. From "Hi\r\n.\r\nQUIT\r\n", end is 2, data gets 7
                // bytes and QUIT stays for the next round.
                session.data = buffer.substr(0, end + 5);
                buffer.erase(0, end + 5);
                inData = false;
                SendText(fd, m_messageReply + "\r\n");
                continue;
            }
            const size_t end = buffer.find("\r\n");
            if (end == std::string::npos)
                break;
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            session.commands.push_back(line);
            if (StartsWithNoCase(line, "helo ")) {
                session.helo = line.substr(5);
                SendText(fd, "250 hello\r\n");
            } else if (StartsWithNoCase(line, "mail from:")) {
                session.from = Between(line, '<', '>');
                SendText(fd, "250 sender ok\r\n");
            } else if (StartsWithNoCase(line, "rcpt to:")) {
                session.recipients.push_back(Between(line, '<', '>'));
                // The hyphen marks a reply with more lines to come, so the client must read both
                // before it goes on.
                SendText(fd, "250-recipient\r\n250 ok\r\n");
            } else if (StartsWithNoCase(line, "data")) {
                inData = true;
                SendText(fd, "354 end with <CR><LF>.<CR><LF>\r\n");
            } else if (StartsWithNoCase(line, "quit")) {
                // QUIT is noted and answered, but the loop goes on until the client closes.
                session.quit = true;
                SendText(fd, "221 bye\r\n");
            } else {
                SendText(fd, "500 what\r\n");
            }
        }
    }
    std::lock_guard<std::mutex> scope(m_lock);
    m_sessions.push_back(session);
    m_done.notify_all();
}
