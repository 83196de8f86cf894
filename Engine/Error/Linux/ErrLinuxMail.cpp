// The SMTP dialogue of the crash report mail.

#include "Engine/Error/Linux/ErrLinuxMail.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/SocketBlocking.h"

namespace {

// A value that goes into a command or a header line: no line breaks and no
// angle brackets, so it cannot start a command or a header of its own.
void AppendClean(TString<char>* out, const char* text, unsigned count = STR_ALL) {
    for (unsigned i = 0; i < count && text[i]; ++i) {
        const char ch = text[i];
        if (ch != '\r' && ch != '\n' && ch != '<' && ch != '>')
            out->AppendChar(ch);
    }
}

// 1: the wanted reply; -1: a final reply with another code; 0: not a final
// reply (a continuation line "ddd-" or other text).
int Judge(const char* line, const char* pattern) {
    if (!(line[0] >= '0' && line[0] <= '9') || !(line[1] >= '0' && line[1] <= '9') ||
        !(line[2] >= '0' && line[2] <= '9'))
        return 0;
    if (line[3] != ' ' && line[3] != 0)
        return 0;
    for (unsigned i = 0; i < 3; ++i) {
        if (pattern[i] != '?' && pattern[i] != line[i])
            return -1;
    }
    return 1;
}

class CMailConnection {
public:
    explicit CMailConnection(CSocketBlocking* socket) : m_socket(socket) {}

    bool Send(const char* data, size_t bytes) { return m_socket->SendAll(data, bytes); }
    bool Send(const TString<char>& text) { return Send(text.Str(), text.Length()); }

    // Waits for the final reply line of the step ("ddd " with the code's
    // digits matching the pattern, '?' for any). Continuation lines and other
    // text are passed over; a final reply with another code, a closed
    // connection, an error or the time limit fail.
    bool WaitReply(const char* pattern) {
        char line[CRASH_MAIL_RECEIVE_BYTES];
        while (m_socket->ReceiveLine(line, sizeof(line))) {
            if (const int verdict = Judge(line, pattern))
                return verdict > 0;
        }
        return false;
    }

private:
    CSocketBlocking* m_socket;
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
    CSocketBlocking socket;
    socket.SetTimeLimit(timeoutMs);
    socket.SetCancel(cancel);
    if (!socket.Connect(host, port))
        return false;
    CMailConnection connection(&socket);
    const char serviceByte = static_cast<char>(CRASH_MAIL_SERVICE_BYTE);
    return (port == CRASH_MAIL_DEFAULT_PORT || connection.Send(&serviceByte, 1)) && Dialogue(connection, mail);
}
