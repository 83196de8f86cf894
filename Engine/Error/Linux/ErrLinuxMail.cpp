// The SMTP dialogue of the crash report mail.

#include "Engine/Error/Linux/ErrLinuxMail.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Core/Basics/Str.h"
#include "Engine/Error/Linux/ErrLinuxInt.h"

namespace {

constexpr int CRASH_MAIL_POLL_MS = 100;

// A value that goes into a command or a header line: no line breaks and no
// angle brackets, so it cannot start a command or a header of its own.
void AppendClean(TString<char>* out, const char* text, unsigned count = STR_ALL) {
    for (unsigned i = 0; i < count && text[i]; ++i) {
        const char ch = text[i];
        if (ch != '\r' && ch != '\n' && ch != '<' && ch != '>')
            out->AppendChar(ch);
    }
}

class CMailConnection {
public:
    CMailConnection(int fd, uint64_t deadline, const std::atomic<bool>* cancel)
        : m_fd(fd), m_deadline(deadline), m_cancel(cancel) {}

    bool Stopped() const { return (m_cancel && m_cancel->load()) || CrashNowMs() > m_deadline; }

    bool Send(const char* data, size_t bytes) {
        while (bytes) {
            if (Stopped() || !WaitFor(POLLOUT))
                return false;
            const ssize_t sent = send(m_fd, data, bytes, MSG_NOSIGNAL);
            if (sent < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (sent <= 0)
                return false;
            data += sent;
            bytes -= static_cast<size_t>(sent);
        }
        return true;
    }
    bool Send(const TString<char>& text) { return Send(text.Str(), text.Length()); }

    // Waits for the final reply line of the step ("ddd " with the code's
    // digits matching the pattern, '?' for any). Continuation lines ("ddd-")
    // and other text are passed over; a final reply with another code, a closed
    // connection, an error or the time limit fail.
    bool WaitReply(const char* pattern) {
        for (;;) {
            while (const char* end = FindLineEnd()) {
                const unsigned length = static_cast<unsigned>(end - m_buffer);
                const int verdict = Judge(m_buffer, length, pattern);
                Consume(length + 1);
                if (verdict != 0)
                    return verdict > 0;
            }
            if (m_used == sizeof(m_buffer) - 1) {
                // A line longer than the buffer: its start is dropped.
                m_used = 0;
            }
            if (Stopped() || !WaitFor(POLLIN))
                return false;
            const ssize_t got = recv(m_fd, m_buffer + m_used, sizeof(m_buffer) - 1 - m_used, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                return false;
            m_used += static_cast<unsigned>(got);
        }
    }

private:
    bool WaitFor(short events) {
        for (;;) {
            if (Stopped())
                return false;
            pollfd entry = {m_fd, events, 0};
            const int ready = poll(&entry, 1, CRASH_MAIL_POLL_MS);
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    const char* FindLineEnd() const {
        for (unsigned i = 0; i < m_used; ++i) {
            if (m_buffer[i] == '\n')
                return m_buffer + i;
        }
        return nullptr;
    }

    void Consume(unsigned bytes) {
        MemCopy(m_buffer, m_buffer + bytes, m_used - bytes);
        m_used -= bytes;
    }

    // 1: the wanted reply; -1: a final reply with another code; 0: not a final reply.
    static int Judge(const char* line, unsigned length, const char* pattern) {
        if (length < 3 || !(line[0] >= '0' && line[0] <= '9') || !(line[1] >= '0' && line[1] <= '9') ||
            !(line[2] >= '0' && line[2] <= '9'))
            return 0;
        const char after = length > 3 ? line[3] : '\n';
        if (after == '-')
            return 0;
        if (after != ' ' && after != '\r' && after != '\n')
            return 0;
        for (unsigned i = 0; i < 3; ++i) {
            if (pattern[i] != '?' && pattern[i] != line[i])
                return -1;
        }
        return 1;
    }

    int m_fd;
    uint64_t m_deadline;
    const std::atomic<bool>* m_cancel;
    char m_buffer[CRASH_MAIL_RECEIVE_BYTES];
    unsigned m_used = 0;
};

// Sends one command line, its value cleaned, and waits for a 2xx reply.
bool Command(CMailConnection& connection, const char* verb, const char* value, unsigned count, const char* close) {
    TString<char> command;
    command.Append(verb);
    AppendClean(&command, value, count);
    command.Append(close);
    return connection.Send(command) && connection.WaitReply("2??");
}

bool Dialogue(CMailConnection& connection, const CrashMail& mail) {
    if (!connection.WaitReply("2??") || !Command(connection, "helo ", mail.mailDomain, STR_ALL, "\r\n") ||
        !Command(connection, "mail from:<", mail.sender, STR_ALL, ">\r\n"))
        return false;

    // One recipient per address of the list; blanks before each are skipped.
    for (const char* at = mail.recipients; at && *at;) {
        while (*at == ' ')
            ++at;
        const char* end = StrChr(at, ';');
        const unsigned length = end ? static_cast<unsigned>(end - at) : StrLen(at);
        if (length && !Command(connection, "rcpt to:<", at, length, ">\r\n"))
            return false;
        at = end ? end + 1 : at + length;
    }

    if (!connection.Send("data\r\n", 6) || !connection.WaitReply("354"))
        return false;
    TString<char> message;
    CrashMailBuildMessage(mail, &message);
    if (!connection.Send(message) || !connection.WaitReply("2??"))
        return false;
    connection.Send("quit\r\n", 6);
    return true;
}

int ConnectWithin(const addrinfo* address, uint64_t deadline, const std::atomic<bool>* cancel, bool* socketFailed) {
    const int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address->ai_protocol);
    if (fd < 0) {
        *socketFailed = true;
        return -1;
    }
    if (connect(fd, address->ai_addr, address->ai_addrlen) == 0)
        return fd;
    if (errno == EINPROGRESS) {
        while (!(cancel && cancel->load()) && CrashNowMs() <= deadline) {
            pollfd entry = {fd, POLLOUT, 0};
            const int ready = poll(&entry, 1, CRASH_MAIL_POLL_MS);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            int error = 0;
            socklen_t length = sizeof(error);
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == 0)
                return fd;
            break;
        }
    }
    close(fd);
    return -1;
}

void AppendNormalised(TString<char>* out, const char* text, bool* lineStart) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            // CR LF, a lone CR and a lone LF all end one line.
            if (*p == '\r' && p[1] == '\n')
                ++p;
            out->Append("\r\n");
            *lineStart = true;
            continue;
        }
        if (*lineStart && *p == '.')
            out->AppendChar('.');
        out->AppendChar(*p);
        *lineStart = false;
    }
}

}  // namespace

bool CrashMailParseServer(const char* server, char* host, unsigned hostBytes, unsigned* port) {
    StrCopy(host, server ? server : "", hostBytes);
    *port = CRASH_MAIL_DEFAULT_PORT;
    char* colon = StrChr(host, ':');
    if (!colon)
        return host[0] != 0;
    *colon = 0;
    const char* text = colon + 1;
    const char* end = nullptr;
    const uint32_t value = StrToUnsigned(text, &end, 0);
    if (end == text || *end || value == 0 || value > 65535)
        return false;
    *port = value;
    return host[0] != 0;
}

void CrashMailFormatSubject(char* out, unsigned bytes, const char* typeName, const char* module, const char* build,
                            const char* sourceFile, const char* line, bool withNotes) {
    const int build32 = static_cast<int>(StrToUnsigned(build ? build : "0", nullptr, 10));
    const unsigned line32 = StrToUnsigned(line ? line : "0", nullptr, 10);
    StrPrintf(out, bytes, "Error:%s %s:%d (%s:%u)%s", typeName, module, build32, sourceFile, line32,
              withNotes ? " (notes)" : "");
    // The subject is a header line.
    for (char* p = out; *p; ++p) {
        if (*p == '\r' || *p == '\n')
            *p = ' ';
    }
}

void CrashMailBuildMessage(const CrashMail& mail, TString<char>* out) {
    out->Clear();
    out->Append("From: ");
    AppendClean(out, mail.sender);
    out->Append("\r\nTo: ");
    AppendClean(out, mail.recipients);
    out->Append("\r\nSubject: ");
    AppendClean(out, mail.subject);
    out->Append("\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n");
    bool lineStart = true;
    AppendNormalised(out, mail.report, &lineStart);
    out->Append("\r\n*--> Email from <--*\r\n");
    AppendClean(out, mail.sender);
    out->Append("\r\n\r\n");
    lineStart = true;
    if (mail.notes && mail.notes[0]) {
        out->Append("User notes:\r\n");
        AppendNormalised(out, mail.notes, &lineStart);
        out->Append("\r\n");
    }
    out->Append("\r\n.\r\n");
}

bool CrashMailSend(const CrashMail& mail, uint32_t timeoutMs, const std::atomic<bool>* cancel) {
    char host[CRASH_MAIL_HOST_BYTES];
    unsigned port = 0;
    if (!CrashMailParseServer(mail.server, host, sizeof(host), &port))
        return false;
    const uint64_t deadline = CrashNowMs() + timeoutMs;
    addrinfo hints = {};
    hints.ai_family = AF_INET;  // the service is reached over IPv4
    hints.ai_socktype = SOCK_STREAM;
    char service[8];
    StrPrintf(service, sizeof(service), "%u", port);
    addrinfo* addresses = nullptr;
    if (getaddrinfo(host, service, &hints, &addresses) != 0)
        return false;
    bool sent = false;
    for (const addrinfo* address = addresses; address; address = address->ai_next) {
        bool socketFailed = false;
        const int fd = ConnectWithin(address, deadline, cancel, &socketFailed);
        if (socketFailed)
            break;
        if (fd < 0)
            continue;
        CMailConnection connection(fd, deadline, cancel);
        const char serviceByte = static_cast<char>(CRASH_MAIL_SERVICE_BYTE);
        sent = (port == CRASH_MAIL_DEFAULT_PORT || connection.Send(&serviceByte, 1)) && Dialogue(connection, mail);
        close(fd);
        break;
    }
    freeaddrinfo(addresses);
    return sent;
}
